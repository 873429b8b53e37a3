#pragma once

#include "hotkeys/HotkeyOption.h"
#include "ui/onboarding/RecordingKeyUse.h"

#include <QString>
#include <QWidget>

class ActivityIndicator;
class DesktopRoutes;
class GlobalInput;
class PlainTextButton;
class TextLabel;

// The recording key step's part for Wayland desktops, after the route the keys take there. Through the
// desktop's shortcut portal the desktop binds the key (choosing one asks it, in its own dialog): the
// panel shows what it bound. Through Quelvox's commands the desktop must be told: the panel shows the
// lines for its key bindings in a centred box with a Copy button inside, and a test area that listens
// (a turning indicator beside what to press) and turns green once a press and a release of the bound key
// have arrived. On X11 and with keyboard devices there is nothing to show.
class KeyRoutePanel : public QWidget {
    Q_OBJECT

public:
    // Said beside a turning indicator while the panel listens for the key: the lines must be in place first.
    static inline const QString kTestText = QStringLiteral("To test it, hold your key, then let go.");
    // The desktop's shortcut does not exist until the user has added it.
    static inline const QString kToggleTestText = QStringLiteral("Once it is set, press your shortcut to test it.");
    static inline const QString kTestPassedText = QStringLiteral("It works: Quelvox saw your key go down and up.");
    static inline const QString kUnboundText =
        QStringLiteral("Confirm the key in your desktop’s dialog; it shows here once bound.");
    // The desktop took the key chosen: the keycap and the menu above name it.
    static inline const QString kBoundText = QStringLiteral("Your desktop has bound this key for Quelvox.");

    // Where the key the desktop bound is changed on `desktop`: in its settings, and `alsoHere` in the menu
    // above, when the desktop took the key chosen there.
    static QString changeText(const QString& desktop, bool alsoHere);

    // `input` null: no key monitor runs, and the test area waits for ever.
    KeyRoutePanel(DesktopRoutes& routes, GlobalInput* input, QWidget* parent = nullptr);

    // Shows the panel for `option` on `desktop` (the session's XDG_CURRENT_DESKTOP), pressed as `use` says.
    void refresh(HotkeyOption option, const QString& desktop, const RecordingKeyUse& use);

    // Whether this route needs the desktop to be told the key (the keycap then gives up its room).
    bool showsCommands() const;
    // Whether the desktop binds the key through its shortcut portal (and its settings can change it).
    bool showsDesktopBinding() const;
    TextLabel* boundLabel() const { return m_bound; }
    // Where the lines go ("Add these lines to …"), above them.
    TextLabel* whereLabel() const { return m_where; }
    TextLabel* linesLabel() const { return m_lines; }
    PlainTextButton* copyButton() const { return m_copy; }
    TextLabel* testLabel() const { return m_test; }
    // Turns beside the test's words while the panel listens for the key; hidden once it has been seen.
    ActivityIndicator* listening() const { return m_listening; }
    bool testPassed() const { return m_pressed && m_released; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyChanged(bool pressed);
    void refreshTest();

    DesktopRoutes& m_routes;
    TextLabel* m_bound;
    QWidget* m_commands;
    TextLabel* m_where;
    TextLabel* m_lines;
    PlainTextButton* m_copy;
    TextLabel* m_test;
    ActivityIndicator* m_listening;
    bool m_toggles = false;
    bool m_pressed = false;
    bool m_released = false;
};
