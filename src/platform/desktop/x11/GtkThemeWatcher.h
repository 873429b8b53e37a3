#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;
namespace XSettings {
class Watch;
}

// The GTK theme an X11 desktop's settings daemon publishes ("Net/ThemeName" over XSETTINGS: xfsettingsd,
// mate-settings-daemon, GNOME's and Cinnamon's), kept as it changes, on a connection of its own that the
// event loop reads only when the server has something to say. Main thread.
class GtkThemeWatcher : public QObject {
    Q_OBJECT

public:
    // On `display` (empty: $DISPLAY). Watches nothing when the display cannot be opened.
    explicit GtkThemeWatcher(const QByteArray& display = {}, QObject* parent = nullptr);
    ~GtkThemeWatcher() override;

    // Nothing while no daemon publishes a theme.
    std::optional<QString> themeName() const { return m_themeName; }

Q_SIGNALS:
    void themeNameChanged();

private:
    void refresh();

    std::unique_ptr<XSettings::Watch> m_watch;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<QString> m_themeName;
};
