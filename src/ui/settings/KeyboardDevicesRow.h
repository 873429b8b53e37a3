#pragma once

#include <QWidget>

class CommandLine;
class DesktopRoutes;
struct InputRoute;
class QCheckBox;
class SettingsToggleRow;
class SymbolView;
class TextLabel;
class UserDefaults;

// The switch that lets the recording key be read from the keyboards themselves (the one way a lone
// modifier held over any Wayland window reaches Quelvox), and beneath it, while the keyboards cannot be
// read, what the user has to do about it. Hidden where the X server gives us every key anyway.
class KeyboardDevicesRow : public QWidget {
    Q_OBJECT

public:
    KeyboardDevicesRow(UserDefaults& defaults, DesktopRoutes& routes, QWidget* parent = nullptr);

    // Whether the row shows with keys arriving by `route`: not over X11, which gives every key anyway.
    static bool isOffered(const InputRoute& route);

    QCheckBox* checkBox() const;
    // Beside the switch's label while the access is missing: on, but not working yet.
    QWidget* status() const { return m_status; }
    TextLabel* statusText() const { return m_statusText; }
    // The missing access, shown only while it is missing.
    TextLabel* accessNote() const { return m_accessNote; }
    // The command that gives the access, under the note and shown with it.
    CommandLine* accessCommand() const { return m_accessCommand; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showStatusColour();

    DesktopRoutes& m_routes;
    SettingsToggleRow* m_toggle = nullptr;
    QWidget* m_status = nullptr;
    SymbolView* m_statusSymbol = nullptr;
    TextLabel* m_statusText = nullptr;
    TextLabel* m_accessNote = nullptr;
    CommandLine* m_accessCommand = nullptr;
};
