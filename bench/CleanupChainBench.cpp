// The whole cleanup chain as a dictation runs it, on a 300-word dictation with a personal dictionary of
// about 2,500 enabled rules: the thirteen built-in packs when all of them are there, otherwise 2,500
// generated rules shaped like them (product names with spaced and joined spellings).
//
//   BM_CleanupChain               filter, numbers, paragraphs, lists, dictionary, AI cleanup hop
//   BM_CleanupChainNoDictionary   the same without the dictionary, to see what the rules cost
//   BM_SpokenNumbers              the number step alone on the same text
//
// Reported time is per call. The rule patterns are compiled on the first call and cached, as in the app.
// Settings live in a temporary folder, with the application's defaults.
#include "CleanupBenchMain.h"
#include "cleanup/CleanupChain.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/SpokenNumberNormalizer.h"
#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "recognition/WhisperTextFormatter.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPackCount = 13;
constexpr int kGeneratedRules = 2500;
constexpr qsizetype kDictationWords = 300;
constexpr qsizetype kTriggersInDictation = 12;

struct Dictionary {
    std::unique_ptr<ModelStore> store;
    QString source;
    qsizetype rules = 0;
};

// Brand-like names: two or three syllables, written joined, spaced and capitalised.
void addGeneratedRules(ModelContext& context) {
    static const QStringList syllables = {u"ka"_s,  u"lo"_s,  u"mi"_s,   u"ter"_s, u"span"_s, u"dex"_s, u"flo"_s,
                                          u"rin"_s, u"va"_s,  u"zen"_s,  u"cor"_s, u"net"_s,  u"qua"_s, u"bit"_s,
                                          u"ly"_s,  u"pro"_s, u"sync"_s, u"hub"_s, u"tal"_s,  u"mox"_s, u"ri"_s,
                                          u"dy"_s,  u"gra"_s, u"fi"_s,   u"no"_s,  u"sol"_s,  u"ux"_s,  u"plex"_s};
    std::mt19937 random(7);
    auto pick = [&random](qsizetype size) {
        return static_cast<qsizetype>(std::uniform_int_distribution<qsizetype>(0, size - 1)(random));
    };
    QSet<QString> seen;
    while (seen.size() < kGeneratedRules) {
        QStringList parts;
        const qsizetype count = 2 + pick(2);
        for (qsizetype i = 0; i < count; ++i)
            parts.append(syllables.at(pick(syllables.size())));
        const QString joined = parts.join(QString());
        if (seen.contains(joined))
            continue;
        seen.insert(joined);
        QString replacement = joined;
        replacement[0] = replacement[0].toUpper();
        if (pick(5) == 0)
            replacement += QStringLiteral(".io");
        QString trigger = parts.join(u' ');
        if (pick(3) == 0)
            trigger += QStringLiteral(", ") + joined;
        context.insert(
            std::make_unique<WordReplacement>(trigger, replacement, WordReplacement::Source::dictionaryPack));
    }
    if (!context.save())
        std::abort();
}

Dictionary& dictionary() {
    static Dictionary shared = [] {
        Dictionary made;
        auto opened = ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
        if (!opened)
            std::abort();
        made.store = std::move(opened.value());
        ModelContext& context = made.store->mainContext();

        QSet<QString> ids;
        for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
            if (DictionaryPackService::readPack(pack))
                ids.insert(pack.id);
        }
        if (ids.size() == kPackCount) {
            DictionaryPackService::installPacks(ids, context);
            made.source = QStringLiteral("built-in packs");
        } else {
            addGeneratedRules(context);
            made.source = QStringLiteral("generated rules (%1 of %2 packs present)").arg(ids.size()).arg(kPackCount);
        }
        const auto rules = context.fetch<WordReplacement>();
        made.rules = rules ? static_cast<qsizetype>(rules.value().size()) : 0;
        std::fprintf(stderr, "dictionary: %lld enabled rules from %s\n", static_cast<long long>(made.rules),
                     qPrintable(made.source));
        return made;
    }();
    return shared;
}

// A dictated note: fillers, spoken numbers, a spoken list and punctuation, plus a dozen words the
// dictionary rewrites (the first spelling of its first rules).
QString dictation() {
    static const QStringList sentences = {
        u"so um I wanted to give everyone a quick update on where we are with the migration"_s,
        u"we moved about twenty five services last week and uh the rest should follow by march twenty first"_s,
        u"the new cluster costs roughly four thousand five hundred dollars a month which is fifteen percent less"_s,
        u"there are three things left number one the billing jobs number two the search index number three the "
        "old reports"_s,
        u"hmm the reports are the tricky part because nobody really owns them comma so I will ask around"_s,
        u"if you see errors in the dashboards please tell me right away rather than uh waiting for the weekly "
        "meeting"_s,
        u"that is all for now thanks a lot and talk to you on the fifth of june"_s,
    };
    const auto rules = dictionary().store->mainContext().fetch<WordReplacement>();
    QStringList triggers;
    if (rules) {
        for (const WordReplacement* rule : rules.value()) {
            if (triggers.size() == kTriggersInDictation)
                break;
            triggers.append(rule->originalText().section(u',', 0, 0).trimmed());
        }
    }
    QStringList words;
    for (qsizetype i = 0; words.size() < kDictationWords; ++i) {
        words += sentences.at(i % sentences.size()).split(u' ');
        if (!triggers.isEmpty())
            words += triggers.at(i % triggers.size());
    }
    return words.mid(0, kDictationWords).join(u' ');
}

CleanupChain::Options chainOptions(ModelContext* rules) {
    CleanupChain::Options options;
    options.appBundleID = QStringLiteral("org.kde.kate");
    options.formattingEnabled = true;
    options.paragraphFormatter = WhisperTextFormatter::format;
    options.dictionary = rules;
    options.isCancelled = [] { return false; };
    return options;
}

void BM_CleanupChain(benchmark::State& state) {
    const QString text = dictation();
    const CleanupChain::Options options = chainOptions(&dictionary().store->mainContext());
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanupChain::run(text, options));
    state.counters["rules"] = static_cast<double>(dictionary().rules);
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_CleanupChainNoDictionary(benchmark::State& state) {
    const QString text = dictation();
    const CleanupChain::Options options = chainOptions(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanupChain::run(text, options));
}

void BM_SpokenNumbers(benchmark::State& state) {
    const QString text = dictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(SpokenNumberNormalizer::normalize(text));
}

}  // namespace

BENCHMARK(BM_CleanupChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanupChainNoDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpokenNumbers)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runCleanupBenchmarks(argc, argv,
                                QStringLiteral("com.quelvox.app.*.info=false\n"
                                               "com.quelvox.app.*.debug=false\n"
                                               "com.quelvox.app.DictionaryPackService.warning=false"));
}
