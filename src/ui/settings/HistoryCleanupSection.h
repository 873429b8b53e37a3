#pragma once

#include "ui/settings/SettingsSection.h"

#include <functional>

class QComboBox;
class QPushButton;
class UserDefaults;

// How long history entries and their audio stay (applied by the cleanup at each launch), and the reset
// of the lifetime statistics behind its confirmation. Nothing here deletes history.
class HistoryCleanupSection : public SettingsSection {
    Q_OBJECT

public:
    static constexpr int kPickerWidth = 200;

    // `resetStatistics` is what "Reset" in the confirmation does.
    HistoryCleanupSection(UserDefaults& defaults, std::function<void()> resetStatistics, QWidget* parent = nullptr);

    QComboBox* retentionPicker() const { return m_retention; }
    QPushButton* resetStatisticsButton() const { return m_resetStatistics; }

private:
    void showStored();

    UserDefaults& m_defaults;
    std::function<void()> m_resetStatisticsAction;
    QComboBox* m_retention;
    QPushButton* m_resetStatistics;
};
