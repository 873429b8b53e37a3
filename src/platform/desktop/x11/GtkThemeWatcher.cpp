#include "platform/desktop/x11/GtkThemeWatcher.h"

#include "platform/base/Logging.h"
#include "platform/desktop/x11/XSettings.h"

#include <QSocketNotifier>

QUELVOX_LOGGING_CATEGORY(lcGtkTheme, "GtkThemeWatcher")

namespace {

constexpr std::string_view kThemeName = "Net/ThemeName";

}  // namespace

GtkThemeWatcher::GtkThemeWatcher(const QByteArray& display, QObject* parent)
    : QObject(parent), m_watch(XSettings::Watch::open(display.isEmpty() ? nullptr : display.constData())) {
    if (!m_watch) {
        qCInfo(lcGtkTheme) << "no X display: the desktop's GTK theme is not followed";
        return;
    }
    m_notifier = new QSocketNotifier(m_watch->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (m_watch->settingsChanged()) {
            refresh();
        }
    });
    refresh();
}

GtkThemeWatcher::~GtkThemeWatcher() = default;

void GtkThemeWatcher::refresh() {
    std::optional<QString> name;
    // Reading waits for the server's answer, and whatever else it sends meanwhile is taken from the
    // connection with it, where the notifier cannot see it: read again until nothing more has changed.
    do {
        const std::optional<std::string> property = m_watch->property();
        const std::optional<std::string> value = property ? XSettings::string(*property, kThemeName) : std::nullopt;
        name = value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
    } while (m_watch->settingsChanged());
    if (name == m_themeName) {
        return;
    }
    m_themeName = name;
    qCInfo(lcGtkTheme).noquote() << "the desktop's GTK theme:" << name.value_or(QStringLiteral("(none published)"));
    Q_EMIT themeNameChanged();
}
