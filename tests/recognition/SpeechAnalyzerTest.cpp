// The system speech engine for real: pocketsphinx with the distribution's US English model, on speech
// made by flite and on the shared jfk.wav recording.
#include "recognition/SpeechAnalyzer.h"


#include "RecognitionTestSupport.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/WordErrorRate.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSampleRate = 16000;

// Lower-case words without punctuation, as the recogniser writes them.
using WordErrorRate::normalizedWords;

double wordErrorRate(const QString& reference, const QString& hypothesis) {
    return WordErrorRate::of(reference, hypothesis);
}

// Everything the standard error stream receives while it lives, read back by text().
class StderrCapture {
public:
    StderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QString text() {
        restore();
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

class SpeechAnalyzerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Speech for `text` in flite's 16 kHz voice.
    std::vector<float> speak(const QString& text) {
        const QString path = m_dir.filePath(QStringLiteral("speech-%1.wav").arg(m_spoken++));
        EXPECT_TRUE(
            RecognitionTest::runTool(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("kal16"),
                                                               QStringLiteral("-t"), text, QStringLiteral("-o"), path}))
            << "flite is needed to make test speech";
        return read(path);
    }

    std::vector<float> read(const QString& path) {
        Result<std::vector<float>, AudioSampleReader::Failure> samples =
            RecognitionTest::await(m_analyzer.readAudioFile(path));
        EXPECT_TRUE(samples.ok()) << path.toStdString();
        return samples.ok() ? samples.value() : std::vector<float>();
    }

    Result<QStringList, SpeechAnalyzerError> analyze(std::vector<float> samples,
                                                     const QString& locale = QStringLiteral("en-US")) {
        return RecognitionTest::await(m_analyzer.analyze(std::move(samples), locale));
    }

    // Samples read from a 16-bit recording, as the capture engine had them before it wrote the file.
    static std::vector<std::int16_t> capturedSamples(const std::vector<float>& read) {
        std::vector<std::int16_t> pcm;
        pcm.reserve(read.size());
        for (const float sample : read) {
            pcm.push_back(static_cast<std::int16_t>(std::lround(sample * 32768.0f)));
        }
        return pcm;
    }

    static Result<QStringList, SpeechAnalyzerError> awaitFuture(QFuture<Result<QStringList, SpeechAnalyzerError>> f) {
        return RecognitionTest::await(
            [](QFuture<Result<QStringList, SpeechAnalyzerError>> pending)
                -> QCoro::Task<Result<QStringList, SpeechAnalyzerError>> { co_return co_await pending; }(std::move(f)));
    }

    // Feeds the samples in the capture engine's uneven blocks while the analyzer decodes them.
    static Result<QStringList, SpeechAnalyzerError> analyzeLive(SpeechAnalyzer& analyzer,
                                                                const std::vector<std::int16_t>& samples) {
        auto feed = std::make_shared<LiveAudioFeed>();
        QFuture<Result<QStringList, SpeechAnalyzerError>> decoding =
            analyzer.analyzeLive(feed->reader(), SpeechAnalyzer::kLocale);
        const std::size_t blocks[] = {12000, 441, 1600, 4096, 7};
        for (std::size_t offset = 0, i = 0; offset < samples.size(); ++i) {
            const std::size_t count = std::min(blocks[i % std::size(blocks)], samples.size() - offset);
            feed->write(samples.data() + offset, count);
            offset += count;
        }
        feed->finish();
        return awaitFuture(std::move(decoding));
    }

    QTemporaryDir m_dir;
    SpeechAnalyzer m_analyzer;
    int m_spoken = 0;
};

TEST_F(SpeechAnalyzerTest, EverydaySentencesComeBackWithFewWordErrors) {
    const QString reference = QStringLiteral(
        "The weather is nice today. Please send me the report by Friday. I would like a cup of coffee with milk. "
        "We are meeting at the office tomorrow morning. Can you call me when you get home.");
    Result<QStringList, SpeechAnalyzerError> results = analyze(speak(reference));
    ASSERT_TRUE(results.ok()) << results.error().description().toStdString();
    const QString transcript = results.value().join(QString());
    EXPECT_LT(wordErrorRate(reference, transcript), 0.15) << transcript.toStdString();
}

TEST_F(SpeechAnalyzerTest, RecognisesWordsOfARealRecording) {
    ASSERT_FIXTURE(path, "speech/jfk.wav");
    Result<QStringList, SpeechAnalyzerError> results = analyze(read(path));
    ASSERT_TRUE(results.ok()) << results.error().description().toStdString();
    EXPECT_TRUE(normalizedWords(results.value().join(QString())).contains(QStringLiteral("country")))
        << results.value().join(QString()).toStdString();
}

// Each pause ends a result; the results carry their separating blanks, so appending them keeps the
// words apart ("today please", never "todayplease").
TEST_F(SpeechAnalyzerTest, PausesSeparateResultsThatAppendIntoText) {
    std::vector<float> samples = speak(QStringLiteral("The weather is nice today."));
    samples.insert(samples.end(), static_cast<std::size_t>(2 * kSampleRate), 0.0f);
    const std::vector<float> second = speak(QStringLiteral("Please send me the report by Friday."));
    samples.insert(samples.end(), second.begin(), second.end());

    Result<QStringList, SpeechAnalyzerError> results = analyze(std::move(samples));
    ASSERT_TRUE(results.ok());
    const QStringList& list = results.value();
    ASSERT_GE(list.size(), 2) << list.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(list.first().startsWith(QLatin1Char(' ')));
    for (qsizetype i = 1; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].startsWith(QLatin1Char(' ')) && !list[i].startsWith(QStringLiteral("  "))) << i;
    }
    const QStringList words = normalizedWords(list.join(QString()));
    EXPECT_TRUE(words.contains(QStringLiteral("weather")) && words.contains(QStringLiteral("report")))
        << list.join(QString()).toStdString();
}

TEST_F(SpeechAnalyzerTest, SilenceGivesNoResults) {
    Result<QStringList, SpeechAnalyzerError> results = analyze(std::vector<float>(2 * kSampleRate, 0.0f));
    ASSERT_TRUE(results.ok());
    EXPECT_TRUE(results.value().isEmpty()) << results.value().join(QLatin1Char('|')).toStdString();

    Result<QStringList, SpeechAnalyzerError> nothing = analyze({});
    ASSERT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing.value().isEmpty());
}

TEST_F(SpeechAnalyzerTest, OnlyUsEnglishIsSupported) {
    EXPECT_EQ(m_analyzer.supportedLocales(), QStringList{QStringLiteral("en-US")});
    EXPECT_EQ(m_analyzer.installedLocales(), QStringList{QStringLiteral("en-US")});
    for (const char* locale : {"de-DE", "en-GB", "fr-FR", ""}) {
        Result<QStringList, SpeechAnalyzerError> results =
            analyze(std::vector<float>(kSampleRate, 0.0f), QString::fromLatin1(locale));
        ASSERT_FALSE(results.ok()) << locale;
        EXPECT_EQ(results.error().kind, SpeechAnalyzerError::Kind::localeNotSupported) << locale;
    }
}

TEST_F(SpeechAnalyzerTest, AModelFolderWithoutTheModelIsNotInstalled) {
    SpeechAnalyzer empty(m_dir.path());
    EXPECT_EQ(empty.supportedLocales(), QStringList{QStringLiteral("en-US")});
    EXPECT_TRUE(empty.installedLocales().isEmpty());
    Result<QStringList, SpeechAnalyzerError> results =
        RecognitionTest::await(empty.analyze(std::vector<float>(kSampleRate, 0.0f), QStringLiteral("en-US")));
    ASSERT_FALSE(results.ok());
    EXPECT_EQ(results.error().kind, SpeechAnalyzerError::Kind::modelNotInstalled);
}

TEST_F(SpeechAnalyzerTest, AMissingRecordingIsAFileError) {
    Result<std::vector<float>, AudioSampleReader::Failure> samples =
        RecognitionTest::await(m_analyzer.readAudioFile(m_dir.filePath(QStringLiteral("missing.wav"))));
    ASSERT_FALSE(samples.ok());
    EXPECT_TRUE(samples.error().cannotOpen);
}

// A recording decoded as it is captured gives the text its file gives. The live decode is fed in blocks of
// the capture's sizes, which do not line up with the recogniser's own steps. The recogniser's channel
// normalisation goes on from one recording to the next, so a second analyzer hears the same recordings in
// the same order live, and the recogniser stays loaded across them.
TEST_F(SpeechAnalyzerTest, ALiveDecodeGivesTheTextOfTheFileDecodeOfTheSameRecording) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    // The fixture has pauses, so it ends several utterances; a short sentence after it is heard by a
    // recogniser that has settled on the voice before.
    const QString shortPath = m_dir.filePath(QStringLiteral("short.wav"));
    RecognitionTest::writeWav(shortPath, speak(QStringLiteral("The weather is nice today.")), kSampleRate, 1);

    struct Recording {
        QString path;
        QStringList fromFile;
    };
    std::vector<Recording> recordings{{jfk, {}}, {shortPath, {}}};
    for (Recording& recording : recordings) {
        Result<QStringList, SpeechAnalyzerError> fromFile = analyze(read(recording.path));
        ASSERT_TRUE(fromFile.ok());
        ASSERT_FALSE(fromFile.value().isEmpty()) << recording.path.toStdString();
        recording.fromFile = fromFile.value();
    }
    SpeechAnalyzer listening;
    for (const Recording& recording : recordings) {
        SCOPED_TRACE(recording.path.toStdString());
        Result<QStringList, SpeechAnalyzerError> live = analyzeLive(listening, capturedSamples(read(recording.path)));
        ASSERT_TRUE(live.ok()) << live.error().description().toStdString();
        EXPECT_EQ(live.value(), recording.fromFile);
    }
    EXPECT_EQ(m_analyzer.loadCount(), 1) << "the recogniser stays loaded";
    EXPECT_EQ(listening.loadCount(), 1);
}

// A feed that ends before its recording did gives no text of its own (the caller then decodes the file),
// and the engine is free for the next analysis at once.
TEST_F(SpeechAnalyzerTest, ALiveDecodeWhoseFeedBrokeOffSaysSoAndFreesTheEngine) {
    const std::vector<std::int16_t> speech = capturedSamples(speak(QStringLiteral("Call me when you get home.")));
    for (const LiveAudioFeed::Ending ending :
         {LiveAudioFeed::Ending::deviceSwitched, LiveAudioFeed::Ending::overflowed, LiveAudioFeed::Ending::abandoned}) {
        SCOPED_TRACE(LiveAudioFeed::endingName(ending));
        auto feed = std::make_shared<LiveAudioFeed>();
        QFuture<Result<QStringList, SpeechAnalyzerError>> decoding =
            m_analyzer.analyzeLive(feed->reader(), SpeechAnalyzer::kLocale);
        feed->write(speech.data(), speech.size() / 2);
        if (ending == LiveAudioFeed::Ending::abandoned) {
            feed.reset();
        } else {
            feed->end(ending);
        }
        Result<QStringList, SpeechAnalyzerError> live = awaitFuture(decoding);
        ASSERT_FALSE(live.ok());
        EXPECT_EQ(live.error().kind, SpeechAnalyzerError::Kind::liveAudioBroken);
    }
    EXPECT_TRUE(analyze(std::vector<float>(kSampleRate, 0.0f)).ok());
}

// The nice values of this process's threads of that name (Linux cuts names to 15 bytes).
std::vector<int> niceOfThreads(const QString& name) {
    std::vector<int> nices;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15).toUtf8() ||
            !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // After the name in parentheses: state is field 3, nice field 19.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        nices.push_back(fields.value(16).toInt());
    }
    return nices;
}

TEST_F(SpeechAnalyzerTest, PreparingLoadsTheRecogniserOnceAtNormalPriority) {
    EXPECT_FALSE(m_analyzer.isLoaded());
    m_analyzer.prepare();
    ASSERT_TRUE(eventually([&] { return m_analyzer.isLoaded(); }, std::chrono::seconds(60)));
    m_analyzer.prepare();
    ASSERT_TRUE(analyze(std::vector<float>(kSampleRate, 0.0f)).ok());
    EXPECT_EQ(m_analyzer.loadCount(), 1);
    // Loaded where the analyses run, which a dictation waiting for it must not find behind the desktop:
    // at the priority of the test's own thread (the test may itself run at a lowered one).
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    const std::vector<int> workers = niceOfThreads(QStringLiteral("SpeechAnalyzer"));
    ASSERT_FALSE(workers.empty());
    for (const int nice : workers) {
        EXPECT_EQ(nice, ours);
    }

    // An analysis asked for at once, while the preparation still loads: it waits for that one load.
    {
        SpeechAnalyzer hurried;
        hurried.prepare();
        EXPECT_TRUE(
            RecognitionTest::await(hurried.analyze(std::vector<float>(kSampleRate, 0.0f), SpeechAnalyzer::kLocale))
                .ok());
        EXPECT_TRUE(hurried.isLoaded());
        EXPECT_EQ(hurried.loadCount(), 1);
    }

    SpeechAnalyzer withoutModel(m_dir.path());
    withoutModel.prepare();  // nothing to load: nothing happens, and the analysis says why
    EXPECT_EQ(RecognitionTest::await(withoutModel.analyze({}, SpeechAnalyzer::kLocale)).error().kind,
              SpeechAnalyzerError::Kind::modelNotInstalled);
    EXPECT_FALSE(withoutModel.isLoaded());
}

// The recogniser's own log would print hypotheses (the user's words) to standard error.
TEST_F(SpeechAnalyzerTest, RecogniserPrintsNothingOfItsOwn) {
    ASSERT_FIXTURE(path, "speech/jfk.wav");
    std::vector<float> samples = read(path);
    StderrCapture capture;
    Result<QStringList, SpeechAnalyzerError> results = analyze(std::move(samples));
    const QString printed = capture.text();
    ASSERT_TRUE(results.ok());
    EXPECT_FALSE(printed.contains(QStringLiteral("INFO:"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("country"), Qt::CaseInsensitive)) << printed.toStdString();
}

}  // namespace
