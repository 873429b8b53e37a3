#include "SettingsShots.h"

#include "ShotEnvironment.h"
#include "ui/settings/SettingsView.h"

#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace SettingsShots {

namespace {

// The alert `open` makes the page show, taken out of the page to stand alone in the picture.
QWidget* alertOf(ShotEnvironment& env, const std::function<void(SettingsView&)>& open) {
    auto* view = new SettingsView(env.view(), SettingsTab::advanced);
    open(*view);
    auto* alert = view->findChild<QMessageBox*>();
    if (alert != nullptr) {
        alert->hide();
        alert->setAttribute(Qt::WA_DeleteOnClose, false);
        alert->setParent(nullptr, alert->windowFlags());
    }
    delete view;
    return alert;
}

}  // namespace

QWidget* page(ShotEnvironment& env, SettingsTab tab, const QString& query) {
    auto* view = new SettingsView(env.view(), tab);
    if (!query.isEmpty()) {
        view->setSearchText(query);
    }
    return view;
}

QWidget* resetAppAlert(ShotEnvironment& env) {
    return alertOf(env, [](SettingsView& view) { view.confirmFullReset(); });
}

QWidget* resetStatisticsAlert(ShotEnvironment& env) {
    return alertOf(env, [](SettingsView& view) {
        if (auto* reset = view.findChild<QPushButton*>(QStringLiteral("resetStatistics"))) {
            reset->click();
        }
    });
}

}  // namespace SettingsShots
