#pragma once

#include "ui/settings/SettingsTab.h"

#include <QString>

class QWidget;
class ShotEnvironment;

// The settings page: a tab as a whole (the page tall enough to show every section), the search with a
// query typed, and its confirmations.
namespace SettingsShots {

QWidget* page(ShotEnvironment& env, SettingsTab tab, const QString& query = {});
QWidget* resetAppAlert(ShotEnvironment& env);
QWidget* resetStatisticsAlert(ShotEnvironment& env);

}  // namespace SettingsShots
