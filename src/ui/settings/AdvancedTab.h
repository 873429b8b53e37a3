#pragma once

#include <QWidget>

#include <functional>

class AppUpdaterController;
class LoginItem;
struct ViewEnvironment;

// The Advanced tab: updates, startup, appearance, the taskbar icon, the extra shortcuts, history cleanup
// with the statistics reset, help and the factory reset.
class AdvancedTab : public QWidget {
    Q_OBJECT

public:
    AdvancedTab(const ViewEnvironment& environment, LoginItem& loginItem, AppUpdaterController& updater,
                std::function<void()> resetStatistics, QWidget* parent = nullptr);

Q_SIGNALS:
    // "Reset Everything": the page confirms it.
    void resetRequested();
    // Help's "Show": the page opens the Permissions tab at its troubleshooting steps.
    void troubleshootingRequested();
};
