#pragma once

#include <QWidget>

class AppProfileManager;
class AppProfileRow;
class QVBoxLayout;

// The settings' list of applications dictated into, one AppProfileRow each in the manager's order,
// with a divider between rows. It follows the manager: a new application gets its row, a saved profile
// updates its row's summary, and an open row stays open with its editor as it was.
class AppProfileList : public QWidget {
    Q_OBJECT

public:
    explicit AppProfileList(AppProfileManager& manager, QWidget* parent = nullptr);

    int rowCount() const;
    AppProfileRow* row(int index) const;
    AppProfileRow* row(const QString& bundleID) const;

private:
    void rebuild();

    AppProfileManager& m_manager;
    QVBoxLayout* m_layout;
};
