#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class ColorSchemePortal;

// Whether the desktop is light or dark, from the best source it offers: the settings portal's
// "color-scheme" where it states a preference (GNOME, KDE, and desktops with a portal of their own),
// else the GTK theme ("Adwaita-dark", "Mint-Y-Dark") that $GTK_THEME names, that the desktop's settings
// daemon publishes over XSETTINGS (Xfce, MATE, Cinnamon), or that GTK's own settings file names. A
// desktop that says nothing counts as light, as GTK and Qt draw it. Follows the portal and the settings
// daemon as they change. Main thread.
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    enum class Scheme { light, dark };

    struct Sources {
        // The settings portal; null: none.
        ColorSchemePortal* portal = nullptr;
        // Starts following the GTK theme the desktop's settings daemon publishes: calls `changed` when it
        // changes, for as long as `owner` lives, and gives the getter of its present name. Empty: no daemon.
        std::function<std::function<std::optional<QString>()>(QObject* owner, std::function<void()> changed)>
            watchGtkThemeName = {};
        // $GTK_THEME ("Adwaita:dark"), which overrides every other theme setting of GTK programs.
        QString gtkThemeVariable = {};
        // GTK 3's settings file ($XDG_CONFIG_HOME/gtk-3.0/settings.ini).
        QString gtkSettingsFile = {};

        // This session's: the shared portal, the installed desktop back-end's settings daemon, the
        // environment and the user's GTK settings.
        static Sources standard();
    };

    explicit DesktopColorScheme(Sources sources, QObject* parent = nullptr);

    static DesktopColorScheme& shared();

    Scheme scheme() const { return m_scheme; }
    bool prefersDark() const { return m_scheme == Scheme::dark; }
    // Where the answer came from ("portal", "GTK_THEME", "XSETTINGS", "GTK settings", or "nothing"), for
    // the log and for tests.
    QString source() const { return m_source; }
    // Whether every source has given its first answer (the portal answers over the bus, a moment after
    // start): a window drawn before may have to change its colours.
    bool isSettled() const;

    // "dark" for a GTK theme name whose words include "dark" ("Adwaita-dark", "Adwaita:dark", "Arc-Dark",
    // "Mint-Y-Dark-Aqua"), "light" for any other name; nothing for an empty one.
    static std::optional<Scheme> schemeOfThemeName(const QString& name);

Q_SIGNALS:
    void schemeChanged();
    // Once, when isSettled() turns true.
    void settled();

private:
    std::pair<Scheme, QString> read() const;
    void evaluate();

    Sources m_sources;
    std::function<std::optional<QString>()> m_daemonThemeName;
    Scheme m_scheme = Scheme::light;
    QString m_source;
};
