/*
 * Turns the window that X11 names as active or focused into a description of its program by
 * combining what the window says of itself with the desktop files. Both window queries end in the
 * same applicationOf() step, which fills identifier, name and icon from the best source down to
 * the weakest. Activation goes straight to the X11 connection, and lookup by identifier straight
 * to the desktop files.
 */
#include "platform/desktop/x11/X11ApplicationWorkspace.h"

#include "platform/desktop/x11/X11ActiveWindow.h"

#include <QImage>
#include <QPixmap>

namespace {

QString text(const std::string& value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The program of a window, by what the window and the desktop files say of it; nothing when the window
// says nothing about its program.
std::optional<RunningApplication> applicationOf(const std::optional<X11ActiveWindow::Info>& window,
                                                X11ActiveWindow& x11, DesktopEntries& entries) {
    if (!window) {
        return std::nullopt;
    }
    RunningApplication application;
    application.window = window->window;
    application.processIdentifier = window->pid;

    std::optional<InstalledApplication> installed;
    // The GTK id is tried first, and a hit stops further lookups. When both ids are declared and
    // neither has a desktop file, the second one stays as the identifier.
    for (const std::string& declared : {window->gtkApplicationId, window->kdeDesktopFile}) {
        if (!declared.empty() && !installed) {
            installed = entries.byId(text(declared));
            if (!installed) {
                application.bundleID = text(declared);  // declared, though no desktop file is installed
            }
        }
    }
    // The class is a guess, so it is matched only when the window declared no id at all.
    if (!installed && application.bundleID.isEmpty()) {
        installed = entries.byWindowClass(text(window->instanceName), text(window->className));
    }
    if (installed) {
        application.bundleID = installed->bundleID;
        application.localizedName = installed->localizedName;
        application.icon = installed->icon;
        application.isInstalled = true;
    }
    if (application.bundleID.isEmpty()) {
        application.bundleID = text(window->className.empty() ? window->instanceName : window->className);
    }
    if (application.localizedName.isEmpty()) {
        application.localizedName = window->className.empty() ? application.bundleID : text(window->className);
    }
    // Reached when no desktop file matched or the matching one gave no icon.
    if (application.icon.isNull()) {
        if (const std::optional<X11ActiveWindow::Icon> icon =
                x11.icon(window->window, X11ApplicationWorkspace::kIconSide)) {
            QImage image(icon->width, icon->height, QImage::Format_ARGB32);
            for (int y = 0; y < icon->height; ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < icon->width; ++x) {
                    // Pixels are packed without row padding: at width 48, x 5 in row 2 is element
                    // 101.
                    line[x] = icon->argb[static_cast<std::size_t>(y * icon->width + x)];
                }
            }
            application.icon = QIcon(QPixmap::fromImage(image));
        }
    }
    if (application.bundleID.isEmpty()) {
        return std::nullopt;
    }
    return application;
}

}  // namespace

X11ApplicationWorkspace::X11ApplicationWorkspace(QByteArray displayName, DesktopEntries entries)
    : m_x11(std::make_unique<X11ActiveWindow>(displayName.isEmpty() ? nullptr : displayName.constData())),
      m_entries(std::move(entries)) {}

// Defined here because the header only declares X11ActiveWindow, and unique_ptr needs the complete
// type to delete it.
X11ApplicationWorkspace::~X11ApplicationWorkspace() = default;

std::optional<RunningApplication> X11ApplicationWorkspace::frontmostApplication() {
    return applicationOf(m_x11->activeWindow(), *m_x11, m_entries);
}

ApplicationWorkspace::KeyboardFocus X11ApplicationWorkspace::keyboardFocus() {
    const X11ActiveWindow::Focus focus = m_x11->focus();
    switch (focus.holder) {
    case X11ActiveWindow::Holder::nothing:
        return KeyboardFocus::nobody();
    case X11ActiveWindow::Holder::unknown:
        return {};
    case X11ActiveWindow::Holder::window:
        break;
    }
    // The result of applicationOf() can still be empty here, when the focused window gives neither
    // an id nor a class.
    return KeyboardFocus::of(applicationOf(focus.window, *m_x11, m_entries));
}

bool X11ApplicationWorkspace::activate(const RunningApplication& application) {
    return m_x11->activate(application.window);
}

std::optional<InstalledApplication> X11ApplicationWorkspace::installedApplication(const QString& bundleID) {
    return m_entries.byId(bundleID);
}
