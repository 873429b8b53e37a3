#include "ui/settings/AdvancedTab.h"

#include "hotkeys/HotkeyManager.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/FactoryResetSection.h"
#include "ui/settings/HelpSection.h"
#include "ui/settings/HistoryCleanupSection.h"
#include "ui/settings/KeyboardShortcutsSection.h"
#include "ui/settings/LaunchAtLoginSection.h"
#include "ui/settings/SoftwareUpdatesSection.h"
#include "ui/settings/TaskbarIconSection.h"

#include <QVBoxLayout>

namespace {
constexpr int kSectionSpacing = 24;
}  // namespace

AdvancedTab::AdvancedTab(const ViewEnvironment& environment, LoginItem& loginItem, AppUpdaterController& updater,
                         std::function<void()> resetStatistics, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    column->addWidget(new SoftwareUpdatesSection(updater));
    column->addWidget(new LaunchAtLoginSection(loginItem));
    column->addWidget(new AppearanceSection(environment.defaults));
    if (environment.menuBarManager != nullptr) {
        column->addWidget(new TaskbarIconSection(*environment.menuBarManager));
    }
    if (environment.hotkeyManager != nullptr) {
        column->addWidget(new KeyboardShortcutsSection(environment.hotkeyManager->shortcuts()));
    }
    column->addWidget(new HistoryCleanupSection(environment.defaults, std::move(resetStatistics)));
    auto* help = new HelpSection(environment.defaults);
    connect(help, &HelpSection::troubleshootingRequested, this, &AdvancedTab::troubleshootingRequested);
    column->addWidget(help);
    auto* reset = new FactoryResetSection;
    connect(reset, &FactoryResetSection::resetRequested, this, &AdvancedTab::resetRequested);
    column->addWidget(reset);
}
