#include "ui/main/PageFactory.h"

#include "ui/dictionary/WordReplacementView.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/main/PlaceholderPage.h"
#include "ui/models/ModelManagementView.h"
#include "ui/settings/SettingsView.h"

namespace PageFactory {

namespace {

QWidget* placeholder(ViewType view, const QString& text) {
    return new PlaceholderPage(ViewTypes::symbolName(view), ViewTypes::title(view), text);
}

}  // namespace

QWidget* makePage(ViewType view, const ViewEnvironment& environment, SettingsTab settingsTab,
                  const PageActions& actions) {
    Q_UNUSED(environment);
    Q_UNUSED(actions);
    switch (view) {
    case ViewType::metrics:
        return placeholder(view, QStringLiteral("Your dictation statistics arrive here with a later update."));
    case ViewType::history:
        return new TranscriptionHistoryView(environment);
    case ViewType::models:
        return new ModelManagementView(environment);
    case ViewType::dictionary:
        return new WordReplacementView(environment);
    case ViewType::settings:
        return new SettingsView(environment, settingsTab);
    }
    return nullptr;
}

}  // namespace PageFactory
