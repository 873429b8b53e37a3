#pragma once

#include "ui/settings/SettingsTab.h"

// A settings page that can change its tab while it is on screen. The main window opens the page on its
// settings tab; when a later request names a tab while the page is already showing, the window asks the
// page to switch, so that the user who asked for that tab sees it.
class SettingsTabHost {
public:
    virtual ~SettingsTabHost() = default;

    virtual SettingsTab selectedTab() const = 0;
    virtual void showTab(SettingsTab tab) = 0;
};
