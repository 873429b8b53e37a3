#pragma once

#include "ui/settings/SettingsTabHost.h"

#include <QWidget>

#include <map>

class QAbstractButton;
class TextLabel;

// The settings page until it is built: the tab picker with the five tabs, and a line for the tab shown.
// It opens on the tab it is given and switches when asked, like the real page will.
class SettingsPlaceholderPage : public QWidget, public SettingsTabHost {
    Q_OBJECT

public:
    explicit SettingsPlaceholderPage(SettingsTab tab, QWidget* parent = nullptr);

    SettingsTab selectedTab() const override { return m_tab; }
    void showTab(SettingsTab tab) override;

    QAbstractButton* tabButton(SettingsTab tab) const { return m_buttons.at(tab); }

private:
    SettingsTab m_tab;
    std::map<SettingsTab, QAbstractButton*> m_buttons;
    TextLabel* m_title;
};
