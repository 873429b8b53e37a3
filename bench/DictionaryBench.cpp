// The Dictionary page over 5,000 rules in a store file: all thirteen packs installed, plus the user's
// own rules, learned rules and voice shortcuts. It measures the page from its creation until its first
// rows are painted (its context reading every rule afresh, as on a first visit), and the search per
// keystroke: a word typed one character at a time, each until the list shows the new result.
#include "QtBenchMain.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/WordReplacementView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kRules = 5000;
constexpr int kShortcuts = 150;
constexpr int kLearned = 700;
const QString kTyped = QStringLiteral("going");

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Runs what the event loop has queued, delayed layouts (zero-time timers) included.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// All packs, then manual, learned and shortcut rules up to kRules; false when the store refused them.
bool seed(ModelStore& store) {
    ModelContext writer(store);
    QSet<QString> packs;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        packs.insert(pack.id);
    }
    const auto installed = DictionaryPackService::installPacks(packs, writer);
    if (!installed) {
        return false;
    }
    const int own = kRules - installed.value();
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

    bool open() {
        auto opened = ModelStore::open(dir.filePath(QStringLiteral("default.store")),
                                       ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
        if (!opened || !seed(*opened.value())) {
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

void BM_DictionaryPageFirstPaint(benchmark::State& state) {
    Bench bench;
    if (!bench.open()) {
        state.SkipWithError("no store");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        // A context of its own each time: every rule is read from the file as on a first visit.
        ModelContext context(*bench.store);
        const auto opening = SteadyClock::now();
        WordReplacementView page(bench.services(context));
        page.resize(730, 690);
        page.show();
        settle();
        page.listView()->viewport()->grab();
        state.SetIterationTime(millisecondsSince(opening) / 1000.0);
        rows = static_cast<int>(page.replacements().size());
    }
    state.counters["rules"] = benchmark::Counter(rows);
}
BENCHMARK(BM_DictionaryPageFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DictionarySearchPerKeystroke(benchmark::State& state) {
    Bench bench;
    if (!bench.open()) {
        state.SkipWithError("no store");
        return;
    }
    WordReplacementView page(bench.services(bench.store->mainContext()));
    page.resize(730, 690);
    page.show();
    settle();
    page.listView()->viewport()->grab();
    int listed = 0;
    for (auto _ : state) {
        // One keystroke per iteration: the next longer prefix, after the whole word the empty search.
        const auto typed = static_cast<qsizetype>(state.iterations() % (kTyped.size() + 1));
        const auto keystroke = SteadyClock::now();
        page.setSearchText(kTyped.left(typed));
        settle();
        page.listView()->viewport()->grab();
        state.SetIterationTime(millisecondsSince(keystroke) / 1000.0);
        listed = page.listView()->listModel()->rowCount();
    }
    state.counters["rows_after_last_key"] = benchmark::Counter(listed);
}
BENCHMARK(BM_DictionarySearchPerKeystroke)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("com.quelvox.app.*.info=false"));
}
