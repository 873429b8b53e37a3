#pragma once

#include <QWidget>

class TextLabel;
class UpdateMonitor;

// The green strip under the sidebar's destinations while an update waits to be installed: "Updated to
// 1.2" and a "Relaunch" button. Hidden, taking no space, while nothing is staged.
class UpdateBanner : public QWidget {
    Q_OBJECT

public:
    explicit UpdateBanner(UpdateMonitor& monitor, QWidget* parent = nullptr);

private:
    void refresh();

    UpdateMonitor& m_monitor;
    TextLabel* m_version;
};
