// The Dictionary page over 5,000 rules in a store file (and over 80,000, as a large import leaves it):
// all thirteen packs installed, plus the user's own rules, learned rules and voice shortcuts. It
// measures the page from its creation until its first rows are painted (its context reading every rule
// afresh, as on a first visit), and the search per keystroke: words typed one character at a time, each
// until the list shows the new result, its count and each result's section, with the longest single
// turn of the page's thread meanwhile (what a user feels as the window stalling). And the import of an
// 80,000-rule file: the work on the page's thread (the stored triggers read, the turns while the rules
// are saved on a worker, the page reading them in), the longest of its turns, and the work on the
// worker (reading and checking).
#include "QtBenchMain.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/dictionary/DictionaryImport.h"
#include "ui/dictionary/DictionarySections.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/WordReplacementView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kRules = 5000;
constexpr int kLargeRules = 80000;
constexpr int kShortcuts = 150;
constexpr int kLearned = 700;
// A pack's word, then the user's own rules: "f" and "fo" find nearly every rule of a large dictionary.
const QStringList kTyped = {QStringLiteral("going"), QStringLiteral("form 7")};

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The page's thread's own CPU time: what a turn costs whatever else the machine runs (a loaded machine
// stretches the wall clock of a turn with the time other programs took the core).
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest turn of the page's thread, by the wall clock and by its CPU time.
struct Turns {
    double wall = 0;
    double cpu = 0;
    void take(double turnWall, double turnCpu) {
        wall = std::max(wall, turnWall);
        cpu = std::max(cpu, turnCpu);
    }
};

// Runs `work` as one turn of the page's thread and counts it in `turns`.
template <typename Work>
void timedTurn(Turns& turns, Work&& work) {
    const auto wall = SteadyClock::now();
    const double cpu = threadMilliseconds();
    work();
    turns.take(millisecondsSince(wall), threadMilliseconds() - cpu);
}

// Runs what the event loop has queued, delayed layouts (zero-time timers) included.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// The main window is up before the Dictionary page can be opened: the process's first window, which finds
// the fonts and loads the style once, is not the page's cost.
void showFirstWindow() {
    static bool shown = false;
    if (shown) {
        return;
    }
    shown = true;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Dictionary")));
    column->addWidget(new QLineEdit);
    window.resize(730, 690);
    window.show();
    window.grab();
    settle();
}

// All packs, then manual, learned and shortcut rules up to `rules`; false when the store refused them.
bool seed(ModelStore& store, int rules) {
    ModelContext writer(store);
    QSet<QString> packs;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        packs.insert(pack.id);
    }
    const auto installed = DictionaryPackService::installPacks(packs, writer);
    if (!installed) {
        return false;
    }
    const int own = rules - installed.value();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < own; ++i) {
        const auto source = i < kShortcuts              ? WordReplacement::Source::shortcut
                            : i < kShortcuts + kLearned ? WordReplacement::Source::autoLearned
                                                        : WordReplacement::Source::manual;
        auto* rule = writer.insert(std::make_unique<WordReplacement>(QStringLiteral("spoken form %1").arg(i),
                                                                     QStringLiteral("Written Form %1").arg(i), source));
        rule->setDateAdded(now.addSecs(-60L * i));
    }
    return writer.save().ok();
}

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<ModelStore> store;
    std::unique_ptr<UserDefaults> defaults;

    bool open(int rules = kRules) {
        auto opened = ModelStore::open(dir.filePath(QStringLiteral("default.store")),
                                       ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
        if (!opened || !seed(*opened.value(), rules)) {
            return false;
        }
        store = std::move(opened.value());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        return true;
    }

    WordReplacementView::Services services(ModelContext& context) {
        return WordReplacementView::Services{
            .context = context,
            .defaults = *defaults,
            .clock = Clock::system(),
            .chooseImportFile = {},
            .chooseExportFile = {},
            .templateFolder = {},
            .revealFile = {},
        };
    }
};

// Whether the list shows what the page's rules and search call for: the sections, or every match of the
// search (`matches`, or -1 for no search).
bool showsResult(const WordReplacementView& page, qsizetype matches) {
    if (page.isReading()) {
        return false;
    }
    const ReplacementListModel* model = page.listView()->listModel();
    if (matches < 0) {
        return page.content() == WordReplacementView::Content::groupedSections && model->rowCount() > 0;
    }
    return page.content() == WordReplacementView::Content::flatList && model->rowCount() == matches &&
           (matches == 0 || !page.matchCountText().isEmpty());
}

// Runs the event loop, one turn at a time, until the list shows the result and is painted, each turn
// counted in `turns`.
void turnsUntilShown(WordReplacementView& page, qsizetype matches, Turns& turns) {
    while (!showsResult(page, matches)) {
        timedTurn(turns, [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
        });
    }
    timedTurn(turns, [&page] { page.listView()->viewport()->grab(); });
}

// The page from its creation until every rule is read and its first rows are painted ("iteration
// time"), and the longest turn of the page's thread meanwhile.
void BM_DictionaryPageFirstPaint(benchmark::State& state) {
    Bench bench;
    if (!bench.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no store");
        return;
    }
    showFirstWindow();
    int rows = 0;
    Turns longest;
    for (auto _ : state) {
        // A context of its own each time: every rule is read from the file as on a first visit.
        ModelContext context(*bench.store);
        const auto opening = SteadyClock::now();
        std::unique_ptr<WordReplacementView> page;
        timedTurn(longest, [&] {
            page = std::make_unique<WordReplacementView>(bench.services(context));
            page->resize(730, 690);
            page->show();
        });
        turnsUntilShown(*page, -1, longest);
        state.SetIterationTime(millisecondsSince(opening) / 1000.0);
        rows = static_cast<int>(page->replacements().size());
    }
    state.counters["rules"] = benchmark::Counter(rows);
    state.counters["longest_turn_ms"] = benchmark::Counter(longest.wall);
    state.counters["longest_turn_cpu_ms"] = benchmark::Counter(longest.cpu);
}
BENCHMARK(BM_DictionaryPageFirstPaint)
    ->Arg(kRules)
    ->Arg(kLargeRules)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One keystroke per iteration: the next longer prefix of each word, after each whole word the empty
// search; "iteration time" until the list shows the result, and the longest turn of any keystroke.
void BM_DictionarySearchPerKeystroke(benchmark::State& state) {
    Bench bench;
    if (!bench.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no store");
        return;
    }
    WordReplacementView page(bench.services(bench.store->mainContext()));
    page.resize(730, 690);
    page.show();
    Turns opening;
    turnsUntilShown(page, -1, opening);
    QStringList typed;
    for (const QString& word : kTyped) {
        for (qsizetype length = 1; length <= word.size(); ++length) {
            typed << word.left(length);
        }
        typed << QString();
    }
    // What each search is to find, worked out outside the measure.
    QList<qsizetype> matches;
    for (const QString& text : typed) {
        matches << (text.isEmpty()
                        ? -1
                        : static_cast<qsizetype>(DictionarySections::filtered(page.replacements(), text).size()));
    }
    int listed = 0;
    Turns longest;
    for (auto _ : state) {
        const auto step = static_cast<qsizetype>(state.iterations() % typed.size());
        const auto keystroke = SteadyClock::now();
        timedTurn(longest, [&] { page.setSearchText(typed.at(step)); });
        turnsUntilShown(page, matches.at(step), longest);
        state.SetIterationTime(millisecondsSince(keystroke) / 1000.0);
        listed = page.listView()->listModel()->rowCount();
    }
    state.counters["rules"] = benchmark::Counter(static_cast<double>(page.replacements().size()));
    state.counters["rows_after_last_key"] = benchmark::Counter(listed);
    state.counters["longest_turn_ms"] = benchmark::Counter(longest.wall);
    state.counters["longest_turn_cpu_ms"] = benchmark::Counter(longest.cpu);
}
BENCHMARK(BM_DictionarySearchPerKeystroke)
    ->Arg(kRules)
    ->Arg(kLargeRules)
    ->UseManualTime()
    ->Iterations(26)
    ->Unit(benchmark::kMillisecond);

// An 80,000-rule file imported into a store of 5,000: "worker" is the reading and checking off the page's
// thread, "page" what the page's thread then does (the save, and the page reading the rules again).
void BM_DictionaryImport(benchmark::State& state) {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("large.json"));
    {
        QByteArray json = "[";
        for (int i = 0; i < kLargeRules; ++i) {
            json += R"({"originalText":"f )" + QByteArray::number(i) +
                    R"(","replacementText":"x","isEnabled":true,"dateAdded":"2026-01-15T00:00:00Z"})" +
                    (i + 1 < kLargeRules ? "," : "]");
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
            state.SkipWithError("no file");
            return;
        }
    }
    double workerMs = 0;
    double pageMs = 0;
    double longest = 0;
    for (auto _ : state) {
        Bench bench;
        if (!bench.open()) {
            state.SkipWithError("no store");
            return;
        }
        WordReplacementView page(bench.services(bench.store->mainContext()));
        page.resize(730, 690);
        page.show();
        settle();
        const auto reading = SteadyClock::now();
        auto existing = DictionaryImport::storedTriggers(bench.store->mainContext());
        longest = std::max(longest, millisecondsSince(reading));
        const auto started = SteadyClock::now();
        auto planned = DictionaryImport::planFileLater(path, std::move(existing.value()));
        planned.waitForFinished();
        workerMs = millisecondsSince(started);
        const auto applying = SteadyClock::now();
        auto saving = DictionaryImport::applyLater(planned.result().value(), bench.store->mainContext());
        while (!saving.isFinished()) {
            const auto turn = SteadyClock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            longest = std::max(longest, millisecondsSince(turn));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto outcome = saving.result();
        Turns readingIn;
        turnsUntilShown(page, -1, readingIn);
        longest = std::max(longest, readingIn.wall);
        pageMs = millisecondsSince(applying);
        state.SetIterationTime(pageMs / 1000.0);
        if (!outcome || outcome.value().added != kLargeRules) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.counters["worker_ms"] = benchmark::Counter(workerMs);
    state.counters["page_ms"] = benchmark::Counter(pageMs);
    state.counters["longest_turn_ms"] = benchmark::Counter(longest);
}
BENCHMARK(BM_DictionaryImport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("com.quelvox.app.*.info=false"));
}
