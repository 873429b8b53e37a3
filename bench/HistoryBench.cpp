// The History page over a long history: 100,000 entries in a store file written by a process of its own.
// It measures opening the page in a window already shown until its first rows are painted, scrolling the
// list from top to bottom (every page of entries read and the last rows painted), a dictation's new entry
// arriving while everything is loaded and the list shows its end, and two searches until their rows are
// painted (the first of a process also checks how SQLite folds case); each with the main thread's CPU time
// beside it. It reports the process's resident memory before the page opens and after the scroll.
#include "PageBench.h"
#include "ProcessMemory.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>

namespace {

using namespace PageBench;

constexpr int kEntries = 100'000;
constexpr int kSaveEvery = 5'000;
constexpr int kSidebarWidth = 220;
constexpr QSize kPageSize(950, 730);

// The main thread's own CPU time: on a loaded machine it shows the work apart from the waiting.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double residentMegabytes() {
    return processMegabytes(QStringLiteral("self"), "VmRSS");
}

ModelSchema historySchema() {
    return ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()});
}

// Writes the long history into a new store file. It runs in a process of its own, so that what writing
// 100,000 records costs (the writer's records, SQLite's caches) is not counted in the page's memory.
int seedStore(const QString& path) {
    auto opened = ModelStore::open(path, historySchema());
    if (!opened) {
        return EXIT_FAILURE;
    }
    ModelContext writer(*opened.value());
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kEntries; ++i) {
        auto* entry = writer.insert(std::make_unique<Transcription>(
            QString::fromUtf8(kTexts[static_cast<std::size_t>(i) % kTexts.size()]), 5.0,
            QStringLiteral("file:///recordings/%1.m4a").arg(i), TranscriptionStatus::complete));
        entry->setTimestamp(newest.addSecs(-static_cast<qint64>(i) * 600));
        entry->setTranscriptionModelName(QStringLiteral("Whisper Base (English)"));
        entry->setTranscriptionDuration(0.4);
        if ((i + 1) % kSaveEvery == 0 && !writer.save()) {
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

// Notes that the list painted itself.
class ListPaintings : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            happened = true;
        }
        return QObject::eventFilter(watched, event);
    }
    bool happened = false;
};

const QString kSeedOption = QStringLiteral("--seed-store=");

void BM_HistoryOf100kEntries(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {kSeedOption + path}) != EXIT_SUCCESS) {
        state.SkipWithError("seeding failed");
        return;
    }
    auto opened = ModelStore::open(path, historySchema());
    if (!opened) {
        state.SkipWithError("no store");
        return;
    }
    std::unique_ptr<ModelStore> store = std::move(opened.value());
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

    // Each step's time until painted, and the main thread's CPU time in it.
    struct Step {
        SteadyClock::time_point start = SteadyClock::now();
        double cpuStart = threadCpuMilliseconds();
        void report(benchmark::State& into, const std::string& name) const {
            into.counters[name + "_ms"] = benchmark::Counter(millisecondsSince(start));
            into.counters[name + "_cpu_ms"] = benchmark::Counter(threadCpuMilliseconds() - cpuStart);
        }
    };
    // A step ends once the list has painted what it shows: in the window, as the user sees it, or drawn on
    // demand when the step gave it no reason to paint (drawing it again after a painting would count the
    // rows' painting twice).
    ListPaintings paintings;
    const auto painted = [&paintings](TranscriptionHistoryView& page) {
        settle();
        if (!paintings.happened) {
            page.list()->viewport()->grab();
        }
        paintings.happened = false;
    };
    // The page opens in a running application's main window, shown already with its fonts and style loaded:
    // a sidebar with text and a search field, the page taking the rest of the window as the sidebar opens it.
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->addWidget(new QLineEdit(QStringLiteral("Search")));
    column->addWidget(new QLabel(QStringLiteral("Quelvox")));
    column->addStretch(1);
    row->addWidget(sidebar);
    window.resize(kSidebarWidth + kPageSize.width(), kPageSize.height());
    window.show();
    settle();
    window.grab();
    state.counters["rss_before_page_MB"] = benchmark::Counter(residentMegabytes());
    for (auto _ : state) {
        const Step opening;
        TranscriptionHistoryView page(services);
        page.list()->viewport()->installEventFilter(&paintings);
        row->addWidget(&page, 1);
        page.show();
        painted(page);
        state.SetIterationTime(millisecondsSince(opening.start) / 1000.0);
        opening.report(state, "open");

        const Step scrolling;
        QScrollBar* bar = page.list()->verticalScrollBar();
        while (page.listModel()->canFetchMore({})) {
            bar->setValue(bar->maximum());
            settle();
        }
        bar->setValue(bar->maximum());
        painted(page);
        scrolling.report(state, "scroll_top_to_bottom");
        state.counters["rss_after_scroll_MB"] = benchmark::Counter(residentMegabytes());

        // A dictation's entry arrives at the top while every row is loaded and the list shows its end.
        const Step arriving;
        context.insert(std::make_unique<Transcription>(QStringLiteral("A new dictation"), 2.0, std::nullopt,
                                                       TranscriptionStatus::pending));
        static_cast<void>(context.save());
        painted(page);
        arriving.report(state, "new_entry_all_loaded");

        // The first search of a process also checks, once, how this SQLite folds case (see SubstringIndex).
        const Step searching;
        page.setSearchText(QStringLiteral("winter tyres"));
        painted(page);
        searching.report(state, "first_search");

        const Step searchingAgain;
        page.setSearchText(QStringLiteral("oat milk"));
        painted(page);
        searchingAgain.report(state, "search");
    }
}
BENCHMARK(BM_HistoryOf100kEntries)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(kSeedOption)) {
        QCoreApplication app(argc, argv);
        return seedStore(QString::fromLocal8Bit(argv[1]).mid(kSeedOption.size()));
    }
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv);
}
