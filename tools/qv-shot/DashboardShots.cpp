#include "DashboardShots.h"

#include "ShotEnvironment.h"
#include "controller/TranscriptionState.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "core/WordCount.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "ui/dashboard/InputLevelCard.h"
#include "ui/dashboard/MetricsView.h"
#include "ui/dashboard/StoryCard.h"
#include "ui/dashboard/VUMeterView.h"
#include "ui/dashboard/stats/CumulativeStats.h"

namespace DashboardShots {

namespace {

using Missing = MetricsView::MissingPermissions;

// The system speech engine as the current model: no model banner without a model file.
void chooseSystemSpeech(ShotEnvironment& env) {
    env.defaults().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
    env.transcriptionState().loadCurrentTranscriptionModel();
}

MetricsView* page(ShotEnvironment& env, Missing missing = {}) {
    MetricsView::Services services = MetricsView::Services::standard(env.view());
    services.missingPermissions = [missing] { return QtFuture::makeReadyFuture(missing); };
    auto* view = new MetricsView(services, MetricsView::Navigation{});
    view->setAutoFillBackground(true);
    return view;
}

// The counters an installation has after the demo history: filled once from it, tracked since three
// weeks ago, and the milestones passed celebrated already.
void fillCounters(ShotEnvironment& env) {
    CumulativeStats stats(env.defaults(), env.clock());
    auto complete = env.view().modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::complete))});
    if (complete) {
        stats.bootstrapIfNeeded(QList<Transcription*>(complete.value().begin(), complete.value().end()));
    }
    env.defaults().setValues({{CumulativeStats::Keys::trackingStartDate,
                               static_cast<double>(env.clock().wallNow().addDays(-20).toMSecsSinceEpoch()) / 1000.0},
                              {CumulativeStats::Keys::lastCelebratedMilestone, qint64{10}}});
}

}  // namespace

bool settled(QWidget* widget) {
    const auto* view = qobject_cast<MetricsView*>(widget);
    if (view == nullptr && widget != nullptr) {
        view = widget->findChild<MetricsView*>();
    }
    return view == nullptr || !view->storyCard()->showsNarrative() || view->storyCard()->revealProgress() == 1.0;
}

void countHistory(ShotEnvironment& env) {
    fillCounters(env);
}

QWidget* empty(ShotEnvironment& env) {
    chooseSystemSpeech(env);
    return page(env);
}

QWidget* seeded(ShotEnvironment& env) {
    fillCounters(env);
    chooseSystemSpeech(env);
    return page(env);
}

QWidget* banners(ShotEnvironment& env) {
    // Before the first dictation, which the banners' words speak of ("to start using Quelvox").
    return page(env, Missing{.microphone = false, .accessibility = true});
}

QWidget* recording(ShotEnvironment& env) {
    fillCounters(env);
    chooseSystemSpeech(env);
    env.setRecordingState(RecordingState::recording);
    MetricsView* view = page(env);
    VUMeterView* meter = view->inputLevelCard()->meter();
    for (int i = 0; i < 4; ++i) {
        meter->takeLevel(0.55);  // a voice at a good level
    }
    return view;
}

QWidget* afterReset(ShotEnvironment& env, bool counted) {
    fillCounters(env);
    chooseSystemSpeech(env);
    CumulativeStats stats(env.defaults(), env.clock());
    stats.reset();
    if (counted) {
        // Reset a few minutes before the newest dictation, which is all the figures have counted since (it
        // starts the tracking anew): its words and seconds, as the history beside them shows.
        auto newest = env.view().modelContext.fetch<Transcription>(
            {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                           transcriptionStatusText(TranscriptionStatus::complete)),
             .sortBy = {SortDescriptor{QStringLiteral("timestamp"), SortDescriptor::Order::descending}},
             .limit = 1});
        if (newest && !newest.value().empty()) {
            const Transcription* entry = newest.value().front();
            stats.record(WordCount::of(entry->text()), entry->duration());
            env.defaults().setDouble(CumulativeStats::Keys::trackingStartDate,
                                     static_cast<double>(entry->timestamp().addSecs(-5 * 60).toMSecsSinceEpoch()) /
                                         1000.0);
        }
    }
    return page(env);
}

}  // namespace DashboardShots
