#include "DashboardShots.h"

#include "DemoEntries.h"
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

#include <optional>

namespace DashboardShots {

namespace {

using Missing = MetricsView::MissingPermissions;

// How bright the recording lamp is when the picture is taken: at the top of its pulse.
constexpr double kLampLit = 0.97;

// The system speech engine as the current model: no model banner without a model file.
void chooseSystemSpeech(ShotEnvironment& env) {
    env.defaults().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
    env.transcriptionState().loadCurrentTranscriptionModel();
}

// The shot's clock, which the picture can stop at a chosen moment: a lamp that pulses for ever is taken at
// its brightest, not wherever the tool happened to be.
class HoldableClock final : public QObject, public Clock {
public:
    static constexpr const char* name = "dashboard-shot-clock";

    explicit HoldableClock(Clock& base) : m_base(base) { setObjectName(QString::fromLatin1(name)); }
    void hold() { m_held = m_base.monotonicNow(); }

    Instant monotonicNow() const override { return m_held.value_or(m_base.monotonicNow()); }
    QDateTime wallNow() const override { return m_base.wallNow(); }
    ScheduledCall schedule(Duration delay, QObject* context, std::function<void()> fn) override {
        return m_base.schedule(delay, context, std::move(fn));
    }

private:
    Clock& m_base;
    std::optional<Instant> m_held;
};

MetricsView* page(ShotEnvironment& env, Missing missing = {}, Clock* clock = nullptr) {
    const MetricsView::Services standard = MetricsView::Services::standard(env.view());
    MetricsView::Services services{
        .transcriptionState = standard.transcriptionState,
        .context = standard.context,
        .defaults = standard.defaults,
        .clock = clock != nullptr ? *clock : standard.clock,
        .notifications = standard.notifications,
        .zone = standard.zone,
        .missingPermissions = [missing] { return QtFuture::makeReadyFuture(missing); },
        .confirm = standard.confirm,
        .animates = standard.animates,
    };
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

bool lampLit(QWidget* widget) {
    auto* view = qobject_cast<MetricsView*>(widget);
    if (view == nullptr || !settled(widget) || view->inputLevelCard()->meter()->ledBrightness() < kLampLit) {
        return false;
    }
    if (auto* clock = view->findChild<QObject*>(QString::fromLatin1(HoldableClock::name))) {
        static_cast<HoldableClock*>(clock)->hold();
    }
    return true;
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

QWidget* newestWithoutWords(ShotEnvironment& env) {
    fillCounters(env);
    chooseSystemSpeech(env);
    DemoEntries::noWords(env.view().modelContext, env.clock().wallNow(),
                         env.transcriptionState().recordingsDirectory());
    return page(env);
}

QWidget* banners(ShotEnvironment& env) {
    // Before the first dictation, which the banners' words speak of ("to start using Quelvox").
    return page(env, Missing{.microphone = false, .accessibility = true});
}

QWidget* recording(ShotEnvironment& env) {
    fillCounters(env);
    chooseSystemSpeech(env);
    auto* clock = new HoldableClock(env.clock());
    MetricsView* view = page(env, {}, clock);
    clock->setParent(view);  // after the page's parts among its children, so it outlives them
    // The dictation starts while the page is open, as it does when the user holds the hotkey: the meter
    // sees it start and lights its lamp.
    env.setRecordingState(RecordingState::recording);
    VUMeterView* meter = view->inputLevelCard()->meter();
    for (int i = 0; i < 4; ++i) {
        meter->takeLevel(0.35);  // a voice at a good level: the needle near −5, beside the lamp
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
            env.defaults().setDouble(
                CumulativeStats::Keys::trackingStartDate,
                static_cast<double>(entry->timestamp().addSecs(-5 * 60).toMSecsSinceEpoch()) / 1000.0);
        }
    }
    return page(env);
}

}  // namespace DashboardShots
