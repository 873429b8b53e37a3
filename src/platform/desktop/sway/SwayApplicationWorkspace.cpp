#include "platform/desktop/sway/SwayApplicationWorkspace.h"

#include "platform/base/Logging.h"

#include <QFileInfo>

QUELVOX_LOGGING_CATEGORY(lcSwayWorkspace, "SwayWorkspace")

SwayApplicationWorkspace::SwayApplicationWorkspace(std::unique_ptr<ApplicationWorkspace> x11, SwayIpc ipc,
                                                   DesktopEntries entries)
    : m_x11(std::move(x11)), m_ipc(std::move(ipc)), m_entries(std::move(entries)) {}

std::optional<RunningApplication> SwayApplicationWorkspace::frontmostApplication() {
    return frontmostOf(m_ipc.focusedWindow());
}

ApplicationWorkspace::KeyboardFocus SwayApplicationWorkspace::keyboardFocus() {
    const Result<std::optional<SwayWindow>, SwayIpc::Error> focused = m_ipc.focusedWindow();
    if (focused && !focused.value()) {
        return KeyboardFocus::nobody();
    }
    return KeyboardFocus::of(frontmostOf(focused));
}

std::optional<RunningApplication> SwayApplicationWorkspace::frontmostOf(
    const Result<std::optional<SwayWindow>, SwayIpc::Error>& focused) {
    if (!focused) {
        if (!std::exchange(m_toldUnanswered, true)) {
            qCWarning(lcSwayWorkspace) << "the focused window is X11's guess:" << SwayIpc::describe(focused.error());
        }
        return m_x11->frontmostApplication();
    }
    m_toldUnanswered = false;
    if (!focused.value()) {
        return std::nullopt;  // an empty workspace has the focus
    }
    if (focused.value()->isX11()) {
        return m_x11->frontmostApplication();
    }
    return waylandApplication(*focused.value());
}

std::optional<RunningApplication> SwayApplicationWorkspace::waylandApplication(const SwayWindow& window) {
    RunningApplication application;
    application.processIdentifier = window.pid;
    application.compositorWindow = static_cast<quint64>(window.id);
    if (window.appId.isEmpty()) {
        // A program that names itself no app id is known by its executable, as far as we may read it.
        application.bundleID =
            QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(window.pid)).symLinkTarget()).fileName();
        application.localizedName = application.bundleID;
        return application.bundleID.isEmpty() ? std::nullopt : std::optional(application);
    }
    application.bundleID = window.appId;
    std::optional<InstalledApplication> installed = m_entries.byId(window.appId);
    if (!installed) {
        // Programs whose app id is not their desktop file's name declare it as the file's StartupWMClass.
        installed = m_entries.byWindowClass(window.appId, window.appId);
    }
    if (installed) {
        application.bundleID = installed->bundleID;
        application.localizedName = installed->localizedName;
        application.icon = installed->icon;
        application.isInstalled = true;
    } else {
        application.localizedName = window.appId;
    }
    return application;
}

bool SwayApplicationWorkspace::activate(const RunningApplication& application) {
    // sway 1.7 lets no X11 program take the focus by asking X11 for it: an X window is brought forward
    // by its id through sway as well.
    Result<void, SwayIpc::Error> focused = SwayIpc::Error::refused;
    if (application.window != 0) {
        focused = m_ipc.run(QStringLiteral("[id=%1] focus").arg(application.window));
        if (!focused && focused.error() != SwayIpc::Error::refused) {
            return m_x11->activate(application);  // sway did not answer: as X11 would have it
        }
    } else if (application.compositorWindow != 0) {
        focused = m_ipc.focus(static_cast<qint64>(application.compositorWindow));
    }
    if (!focused) {
        qCInfo(lcSwayWorkspace) << "could not focus a window:" << SwayIpc::describe(focused.error());
    }
    return focused.ok();
}

std::optional<InstalledApplication> SwayApplicationWorkspace::installedApplication(const QString& bundleID) {
    return m_entries.byId(bundleID);
}
