#pragma once

#include "ui/common/ViewEnvironment.h"
#include "ui/main/ViewType.h"
#include "ui/settings/SettingsTab.h"

#include <functional>

class QWidget;

// What the dashboard may ask of the window: leave for the audio settings, the permission settings or
// the history.
struct PageActions {
    std::function<void()> onNavigateToAudio;
    std::function<void()> onNavigateToPermissions;
    std::function<void()> onNavigateToHistory;
};

// Builds the page of a destination, anew each time it is selected, so that its state starts fresh.
// Each page's own issue puts its page into the table in PageFactory.cpp.
namespace PageFactory {

QWidget* makePage(ViewType view, const ViewEnvironment& environment, SettingsTab settingsTab,
                  const PageActions& actions);

}  // namespace PageFactory
