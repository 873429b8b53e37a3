// The History page over a long history: 100,000 entries in a store file. It measures opening the page
// until its first rows are painted, scrolling the list from top to bottom (every page of entries read and
// the last rows painted), a search until its rows are painted, and a dictation's new entry arriving while
// everything is loaded; and it reports the process's resident memory after the scroll.
#include "QtBenchMain.h"
#include "cleanup/WordReplacement.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/history/TranscriptionListModel.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kEntries = 100'000;
constexpr int kSaveEvery = 5'000;

const std::array<const char*, 6> kTexts = {
    "Remind me to water the tomatoes before the heat comes back on Saturday.",
    "Thanks for sending the draft over so quickly, the second section needs a clearer opening.",
    "Add oat milk, lemons and a loaf of rye bread to the shopping list.",
    "The meeting moved to Friday at half past two in the small room on the third floor.",
    "Call the garage about the winter tyres and ask whether they can fit them next week.",
    "Notes for the design review: the sidebar feels crowded on small screens.",
};

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

// Runs what the event loop has queued, delayed layouts (zero-time timers) included.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

void BM_HistoryOf100kEntries(benchmark::State& state) {
    QTemporaryDir dir;
    auto opened =
        ModelStore::open(dir.filePath(QStringLiteral("default.store")),
                         ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()}));
    if (!opened) {
        state.SkipWithError("no store");
        return;
    }
    std::unique_ptr<ModelStore> store = std::move(opened.value());
    {
        // Written by a context of its own, so the page's context starts as an application's does: empty.
        ModelContext writer(*store);
        const QDateTime newest = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kEntries; ++i) {
            auto* entry = writer.insert(std::make_unique<Transcription>(
                QString::fromUtf8(kTexts[static_cast<std::size_t>(i) % kTexts.size()]), 5.0,
                QStringLiteral("file:///recordings/%1.m4a").arg(i), TranscriptionStatus::complete));
            entry->setTimestamp(newest.addSecs(-static_cast<qint64>(i) * 600));
            entry->setTranscriptionModelName(QStringLiteral("Whisper Base (English)"));
            entry->setTranscriptionDuration(0.4);
            if ((i + 1) % kSaveEvery == 0 && !writer.save()) {
                state.SkipWithError("seeding failed");
                return;
            }
        }
    }
    ModelContext& context = store->mainContext();
    NotificationCenter notifications;
    NotificationManager notes(Clock::system());
    const TranscriptionHistoryView::Services services{
        .context = context,
        .clock = Clock::system(),
        .notifications = notifications,
        .recordingsDirectory = dir.filePath(QStringLiteral("Recordings")),
        .zone = QTimeZone::systemTimeZone(),
        .confirm = [](QWidget*, const TranscriptionHistoryView::Confirmation&) { return false; },
        .chooseExportFile = [](QWidget*, ExportFormat) { return std::optional<QString>(); },
        .showFailure = [](QWidget*, const QString&, const QString&) {},
        .detail = {.context = context,
                   .clock = Clock::system(),
                   .notes = notes,
                   .presentSuggestions = {},
                   .presentAddToDictionary = {},
                   .audioLoader = {}},
    };

    double scroll = 0;
    double search = 0;
    double liveEntry = 0;
    double resident = 0;
    for (auto _ : state) {
        const auto opening = SteadyClock::now();
        TranscriptionHistoryView page(services);
        page.resize(950, 730);
        page.show();
        settle();
        page.list()->viewport()->grab();
        state.SetIterationTime(millisecondsSince(opening) / 1000.0);

        const auto scrolling = SteadyClock::now();
        QScrollBar* bar = page.list()->verticalScrollBar();
        while (page.listModel()->canFetchMore({})) {
            bar->setValue(bar->maximum());
            settle();
        }
        bar->setValue(bar->maximum());
        settle();
        page.list()->viewport()->grab();
        scroll = millisecondsSince(scrolling);
        resident = residentMegabytes();

        // A dictation's entry arrives at the top while every row is loaded; the list lays itself out again.
        const auto arriving = SteadyClock::now();
        context.insert(std::make_unique<Transcription>(QStringLiteral("A new dictation"), 2.0, std::nullopt,
                                                       TranscriptionStatus::pending));
        static_cast<void>(context.save());
        settle();
        page.list()->viewport()->grab();
        liveEntry = millisecondsSince(arriving);

        const auto searching = SteadyClock::now();
        page.setSearchText(QStringLiteral("winter tyres"));
        settle();
        page.list()->viewport()->grab();
        search = millisecondsSince(searching);
    }
    state.counters["scroll_top_to_bottom_ms"] = benchmark::Counter(scroll);
    state.counters["rss_after_scroll_MB"] = benchmark::Counter(resident);
    state.counters["new_entry_all_loaded_ms"] = benchmark::Counter(liveEntry);
    state.counters["search_ms"] = benchmark::Counter(search);
}
BENCHMARK(BM_HistoryOf100kEntries)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv);
}
