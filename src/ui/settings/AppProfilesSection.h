#pragma once

#include <QWidget>

class AppProfileList;
class AppProfileManager;
class SettingsCard;

// The applications the user has dictated into, each with its overrides (AppProfileList in a card), or
// a note that none has been seen yet. Follows the profile manager as new applications come.
class AppProfilesSection : public QWidget {
    Q_OBJECT

public:
    explicit AppProfilesSection(AppProfileManager& manager, QWidget* parent = nullptr);

    AppProfileList* list() const { return m_list; }
    bool showsEmptyCard() const;

private:
    void refresh();

    AppProfileManager& m_manager;
    SettingsCard* m_listCard;
    AppProfileList* m_list;
    SettingsCard* m_emptyCard;
};
