#pragma once

class QWidget;
class ShotEnvironment;

// The Dashboard page on its own, with the permission summary and the lifetime counters fixed, so the
// picture does not depend on the machine it is taken on.
namespace DashboardShots {

// Whether the page has come to rest: the story's figures grown into place.
bool settled(QWidget* page);
// As settled, and the recording lamp at the top of its pulse, where the picture then holds it.
bool lampLit(QWidget* page);

// A fresh installation: no counters, no history.
QWidget* empty(ShotEnvironment& env);
// Counters filled from the demo history, tracked for three weeks.
QWidget* seeded(ShotEnvironment& env);
// As seeded, the newest dictation one whose speech the model found no words in.
QWidget* newestWithoutWords(ShotEnvironment& env);
// A fresh installation with no model file and a permission missing: both banners.
QWidget* banners(ShotEnvironment& env);
// As seeded, while a dictation records: the needle up, the lamp on.
QWidget* recording(ShotEnvironment& env);
// The counters the app fills from the demo history when it starts, as seeded has them: a page shown in the
// window otherwise counts nothing beside a week of dictations.
void countHistory(ShotEnvironment& env);
// As seeded, the statistics reset just now; with `counted`, a day later and one dictation counted since.
QWidget* afterReset(ShotEnvironment& env, bool counted);

}  // namespace DashboardShots
