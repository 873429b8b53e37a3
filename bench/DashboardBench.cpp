// The Dashboard over a long history: opening the page until its first complete painting, over 100,000
// entries spread over two years and over 20,000 made in the last seven days, and the chart's part alone
// (reading the week's entries from the store and summing them per day).
#include "PageBench.h"
#include "QtBenchMain.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/dashboard/MetricsView.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/dashboard/stats/DailyActivity.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace PageBench;

constexpr int kSaveEvery = 5'000;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A store of `count` complete entries, evenly spread over the `days` before now.
std::unique_ptr<ModelStore> seededStore(const QString& name, int count, int days) {
    auto opened =
        ModelStore::open(folder().filePath(name), ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema()}));
    if (!opened) {
        return nullptr;
    }
    std::unique_ptr<ModelStore> store = std::move(opened.value());
    ModelContext writer(*store);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 spread = static_cast<qint64>(days) * 86'400 / count;
    for (int i = 0; i < count; ++i) {
        auto* entry = writer.insert(
            std::make_unique<Transcription>(QString::fromUtf8(kTexts[static_cast<std::size_t>(i) % kTexts.size()]), 5.0,
                                            std::nullopt, TranscriptionStatus::complete));
        entry->setTimestamp(now.addSecs(-static_cast<qint64>(i) * spread));
        if ((i + 1) % kSaveEvery == 0 && !writer.save()) {
            return nullptr;
        }
    }
    return writer.save() ? std::move(store) : nullptr;
}

// The controller the page reads its models and recorder from: the app's own parts on the bench's clock
// and folder, with no sound server. Each run makes its own and drops it while the application still runs,
// since its recorder's set-up thread is stopped through the event loop.
std::unique_ptr<TranscriptionState> controller(ModelContext& context) {
    const TranscriptionState::Services services = TranscriptionState::Services::standard(DictationPeers::none());
    return std::make_unique<TranscriptionState>(context,
                                                TranscriptionState::Services{
                                                    .clock = Clock::system(),
                                                    .defaults = services.defaults,
                                                    .notifications = services.notifications,
                                                    .notes = services.notes,
                                                    .performanceGuard = services.performanceGuard,
                                                    .peers = services.peers,
                                                    .workspace = nullptr,
                                                    .applicationFolder = folder().filePath(QStringLiteral("app")),
                                                    .makeRecorder = services.makeRecorder,
                                                    .makeRegistry = services.makeRegistry,
                                                    .paragraphFormatter = services.paragraphFormatter,
                                                });
}

void openDashboard(benchmark::State& state, const QString& name, int count, int days) {
    const std::unique_ptr<ModelStore> store = seededStore(name, count, days);
    if (!store) {
        state.SkipWithError("seeding failed");
        return;
    }
    ModelContext& context = store->mainContext();
    const std::unique_ptr<TranscriptionState> transcriptionState = controller(context);
    UserDefaults& defaults = UserDefaults::standard();
    CumulativeStats(defaults, Clock::system()).record(count * 12, count * 5.0);
    const MetricsView::Services services{
        .transcriptionState = *transcriptionState,
        .context = context,
        .defaults = defaults,
        .clock = Clock::system(),
        .notifications = NotificationCenter::defaultCenter(),
        .zone = std::nullopt,
        .permissionStatus = [] { return QtFuture::makeReadyFuture(PermissionChecks::Level::allGranted); },
        .confirm = [](QWidget*, const Confirmation&) { return false; },
    };
    for (auto _ : state) {
        const auto opening = SteadyClock::now();
        MetricsView page(services, {});
        page.resize(750, 900);
        page.show();
        settle();
        page.grab();
        state.SetIterationTime(millisecondsSince(opening) / 1000.0);
    }

    // The chart's part of it: the week's entries read, then summed per day.
    const QDate today = QDate::currentDate();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto reading = SteadyClock::now();
    const auto week = DailyActivity::completeEntriesSince(context, DailyActivity::windowStart(today, zone));
    const double read = millisecondsSince(reading);
    const auto summing = SteadyClock::now();
    benchmark::DoNotOptimize(
        DailyActivity::dailyTimeData(week.value_or(std::vector<DailyActivity::Entry>{}), today, zone));
    state.counters["chart_read_ms"] = benchmark::Counter(read);
    state.counters["chart_sum_ms"] = benchmark::Counter(millisecondsSince(summing));
    state.counters["week_entries"] = benchmark::Counter(static_cast<double>(week ? week->size() : 0));
}

void BM_DashboardOver100kEntriesInTwoYears(benchmark::State& state) {
    openDashboard(state, QStringLiteral("two-years.store"), 100'000, 730);
}
BENCHMARK(BM_DashboardOver100kEntriesInTwoYears)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DashboardOver20kEntriesInOneWeek(benchmark::State& state) {
    openDashboard(state, QStringLiteral("one-week.store"), 20'000, 7);
}
BENCHMARK(BM_DashboardOver20kEntriesInOneWeek)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    // The bench's own settings and data, and no sound server: the page's recorder stays idle.
    qputenv("XDG_CONFIG_HOME", folder().filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder().filePath(QStringLiteral("data")).toUtf8());
    qputenv("PULSE_SERVER",
            folder().filePath(QStringLiteral("no-sound-server")).prepend(QStringLiteral("unix:")).toUtf8());
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("com.quelvox.app.*=false"));
}
