#include "ui/main/PageFactory.h"

#include "ui/dashboard/MetricsView.h"
#include "ui/dictionary/WordReplacementView.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/models/ModelManagementView.h"
#include "ui/settings/SettingsView.h"

namespace PageFactory {

QWidget* makePage(ViewType view, const ViewEnvironment& environment, SettingsTab settingsTab,
                  const PageActions& actions) {
    switch (view) {
    case ViewType::metrics:
        return new MetricsView(environment,
                               MetricsView::Navigation{actions.onNavigateToAudio, actions.onNavigateToPermissions,
                                                       actions.onNavigateToHistory});
    case ViewType::history:
        return new TranscriptionHistoryView(environment);
    case ViewType::models:
        return new ModelManagementView(environment);
    case ViewType::dictionary:
        return new WordReplacementView(environment);
    case ViewType::settings: {
        auto* page = new SettingsView(environment, settingsTab);
        if (actions.onSettingsTabPicked) {
            QObject::connect(page, &SettingsView::selectedTabChanged, page,
                             [page, picked = actions.onSettingsTabPicked] { picked(page->selectedTab()); });
        }
        return page;
    }
    }
    return nullptr;
}

}  // namespace PageFactory
