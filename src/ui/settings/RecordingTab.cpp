/*
 * Stacks the sections of the recording page in one column and passes each the services it works
 * on. The tab keeps no pointers to them and handles no signals; each section looks after its own
 * settings.
 */
#include "ui/settings/RecordingTab.h"

#include "controller/TranscriptionState.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/settings/AppProfilesSection.h"
#include "ui/settings/LocalPolishSection.h"
#include "ui/settings/RecorderStyleSection.h"
#include "ui/settings/RecordingTriggerSection.h"
#include "ui/settings/TextCleanupSection.h"
#include "ui/settings/TranscriptionPromptSection.h"

#include <QVBoxLayout>

namespace {
constexpr int kTabSectionSpacing = 24;
}  // namespace

RecordingTab::RecordingTab(const ViewEnvironment& environment, AppProfileManager& appProfiles, QWidget* parent)
    : QWidget(parent) {
    // The layout belongs to the tab, and adding a section makes it the tab's child, so the
    // sections are deleted with the tab.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTabSectionSpacing);
    column->addWidget(new RecorderStyleSection(environment.transcriptionState, environment.defaults));
    // The trigger section takes the manager by reference, so without a manager it is left out and
    // the prompt section moves up.
    if (environment.hotkeyManager != nullptr) {
        column->addWidget(new RecordingTriggerSection(*environment.hotkeyManager,
                                                      environment.transcriptionState.recorder(), environment.defaults));
    }
    column->addWidget(new TranscriptionPromptSection(environment.defaults));
    column->addWidget(new TextCleanupSection(environment.defaults));
    // At its full height: its Custom mode grows, and the page scrolls, not the section.
    column->addWidget(new LocalPolishSection(environment));
    column->addWidget(new AppProfilesSection(appProfiles));
}
