#pragma once

#include "ui/common/ViewEnvironment.h"
#include "ui/main/ViewType.h"
#include "ui/settings/SettingsTab.h"

#include <functional>

class QWidget;

// What the dashboard may ask of the window: leave for the audio settings, the permission settings or
// the history; and what the settings page tells it: the tab the user picked in it, so that the window
// knows which tab is on screen.
struct PageActions {
    std::function<void()> onNavigateToAudio;
    std::function<void()> onNavigateToPermissions;
    std::function<void()> onNavigateToHistory;
    std::function<void(SettingsTab)> onSettingsTabPicked;
};

// Builds the page of a destination, anew each time it is selected, so that its state starts fresh.
// Each page's own issue puts its page into the table in PageFactory.cpp.
namespace PageFactory {

QWidget* makePage(ViewType view, const ViewEnvironment& environment, SettingsTab settingsTab,
                  const PageActions& actions);

}  // namespace PageFactory
