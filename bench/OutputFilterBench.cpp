// The output filter alone on one long dictation: about 10,000 words of plain sentences with fillers,
// spoken numbers, a dictated address, spelled letters, voice commands and one emoji command, so every
// step of the pass has work to do (the emoji step only runs when the text says "emoji").
//
//   BM_FilterDictation             filter() on the first 300 words of it, the length of a long dictation
//   BM_FilterLongDictation         filter() with filler removal on, as a dictation runs it
//   BM_FilterLongDictationNoFiller the same with filler removal off
//   BM_NumberedListLongDictation   formatNumberedList() on the same text (it holds no list)
//
// Reported time is per call. Settings live in a temporary folder, with the application's defaults.
#include "CleanupBenchMain.h"
#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/TranscriptionOutputFilter.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr qsizetype kTargetWords = 10000;
constexpr qsizetype kDictationWords = 300;

const QStringList& sentences() {
    static const QStringList lines = {
        QStringLiteral("so um I think we should start with the quarterly numbers."),
        QStringLiteral("revenue went up by twenty five percent compared to last year, which is uh pretty good."),
        QStringLiteral("the team shipped three hundred and twelve fixes in the last sprint"),
        QStringLiteral("new line"),
        QStringLiteral("we still need to talk about the hiring plan for the second half of the year."),
        QStringLiteral("my email is jane dot doe at example dot com if anyone has questions."),
        QStringLiteral("hmm, let me check the calendar for the review meeting on march twenty first."),
        QStringLiteral("the code name is A-B-C and it ships next week, um, probably."),
        QStringLiteral("I would say the launch went really well thumbs up emoji"),
        QStringLiteral("new paragraph"),
        QStringLiteral("on the other hand, the support queue is still around one thousand tickets."),
        QStringLiteral("could you uh send me the slides before Friday question mark"),
        QStringLiteral("we agreed that the budget stays the same, semicolon, nobody objected."),
        QStringLiteral("she said quote we are almost there unquote and everyone laughed."),
    };
    return lines;
}

QString longDictation(qsizetype targetWords = kTargetWords) {
    QString text;
    qsizetype words = 0;
    for (qsizetype i = 0; words < targetWords; ++i) {
        const QString& sentence = sentences().at(i % sentences().size());
        words += sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        if (!text.isEmpty())
            text.append(QLatin1Char(' '));
        text.append(sentence);
    }
    return text;
}

void BM_FilterDictation(benchmark::State& state) {
    FillerRemovalPolicy::setResolver({});
    const QString text = longDictation(kDictationWords);
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionOutputFilter::filter(text, QStringLiteral("org.kde.kate")));
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_FilterLongDictation(benchmark::State& state) {
    FillerRemovalPolicy::setResolver({});
    const QString text = longDictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionOutputFilter::filter(text, QStringLiteral("org.kde.kate")));
    state.SetBytesProcessed(state.iterations() * text.size() * static_cast<qsizetype>(sizeof(QChar)));
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_FilterLongDictationNoFiller(benchmark::State& state) {
    FillerRemovalPolicy::setResolver([](const std::optional<QString>&) { return false; });
    const QString text = longDictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionOutputFilter::filter(text, QStringLiteral("org.kde.kate")));
    FillerRemovalPolicy::setResolver({});
}

void BM_NumberedListLongDictation(benchmark::State& state) {
    const QString text = longDictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptionOutputFilter::formatNumberedList(text));
}

// One step of the pass on the whole text, to see where a call's time goes.
template <QString (*Step)(const QString&)>
void BM_Step(benchmark::State& state) {
    const QString text = longDictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(Step(text));
}

}  // namespace

BENCHMARK(BM_FilterDictation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterLongDictation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLongDictationNoFiller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberedListLongDictation)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::removeTrailingRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::capitalizeAfterSentenceEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::formatDictatedEmails)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::joinSpelledLetters)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::pairBareQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::applyVoiceCommands)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Step, &TranscriptionOutputFilter::applyEmojiCommands)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runCleanupBenchmarks(argc, argv, QStringLiteral("com.quelvox.app.TranscriptionOutputFilter.info=false"));
}
