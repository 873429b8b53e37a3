#include "recognition/TranscriptionPerformanceGuard.h"

#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using Decision = TranscriptionPerformanceGuard::Decision;

void PrintTo(const Decision& decision, std::ostream* out) {
    static const char* const kNames[] = {"switchToAppleSpeech", "slowWithoutFallback", "strikeRecorded", "noAction"};
    *out << kNames[static_cast<int>(decision.kind)] << "(elapsed " << decision.elapsed << ", strike " << decision.strike
         << ")";
}

namespace {

const char* const kOverrideVariable = "QVT_PERF_TEST_SECONDS";
const char* const kHarnessVariable = "XCTestConfigurationFilePath";

TranscriptionModel localModel() {
    LocalModel model;
    model.name = QStringLiteral("ggml-large-v3-turbo");
    model.displayName = QStringLiteral("Whisper Fast");
    return model;
}

TranscriptionModel systemModel() {
    NativeAppleModel model;
    model.name = QStringLiteral("apple-speech");
    model.displayName = QStringLiteral("System Speech");
    return model;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A guard over private defaults, a fake clock and a log in a temporary folder; the environment
// variables it reads are cleared for the test and put back after.
class PerformanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {kOverrideVariable, kHarnessVariable}) {
            m_savedEnvironment.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        makeGuard(true);
    }

    void TearDown() override {
        const char* names[] = {kOverrideVariable, kHarnessVariable};
        for (std::size_t i = 0; i < m_savedEnvironment.size(); ++i) {
            if (m_savedEnvironment[i]) {
                qputenv(names[i], *m_savedEnvironment[i]);
            } else {
                qunsetenv(names[i]);
            }
        }
    }

    void makeGuard(bool systemSpeechUsable) {
        m_systemSpeechUsable = systemSpeechUsable;
        m_guard = std::make_unique<TranscriptionPerformanceGuard>(*m_defaults, m_clock, logPath(),
                                                                  [this] { return m_systemSpeechUsable; });
    }

    QString logPath() const { return m_dir.filePath(QStringLiteral("slow-runs.log")); }
    QStringList logLines() const {
        return QString::fromUtf8(readAll(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A warm run of 10 s of audio: 6.1 s is too slow for it, 1.0 s is healthy.
    Decision slowRun() { return m_guard->evaluate(6.1, 10.0, false, false, localModel()); }
    Decision healthyRun() { return m_guard->evaluate(1.0, 10.0, false, false, localModel()); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<TranscriptionPerformanceGuard> m_guard;
    bool m_systemSpeechUsable = true;

private:
    std::vector<std::optional<QByteArray>> m_savedEnvironment;
};

// --- Thresholds: one run on a fresh guard either trips (first strike) or does nothing. ---

struct ThresholdCase {
    const char* name;
    double elapsed;
    double audio;
    bool cold;
    bool afterIdle;
    bool tripped;
    const char* overrideVariable = nullptr;  // QVT_PERF_TEST_SECONDS, unset when null
    double overrideDefault = 0;              // PerformanceGuardTestSeconds, unset when 0
};

void PrintTo(const ThresholdCase& thresholdCase, std::ostream* out) {
    *out << thresholdCase.name;
}

class PerformanceGuardThresholds : public PerformanceGuardTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(PerformanceGuardThresholds, JudgesTheRun) {
    const ThresholdCase& c = GetParam();
    if (c.overrideVariable) {
        qputenv(kOverrideVariable, c.overrideVariable);
    }
    if (c.overrideDefault != 0) {
        m_defaults->setDouble(QStringLiteral("PerformanceGuardTestSeconds"), c.overrideDefault);
    }
    const Decision decision = m_guard->evaluate(c.elapsed, c.audio, c.cold, c.afterIdle, localModel());
    EXPECT_EQ(decision, c.tripped ? Decision::strikeRecorded(c.elapsed, 1) : Decision::noAction());
    EXPECT_EQ(m_defaults->integer(QStringLiteral("PerformanceGuardStrikeCount")), c.tripped ? 1 : 0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rules, PerformanceGuardThresholds,
    ::testing::Values(
        // Warm runs must beat both 4 s and 0.6 × the audio length, strictly.
        ThresholdCase{"WarmAtSixTenthsOfTenSeconds", 6.0, 10.0, false, false, false},
        ThresholdCase{"WarmAboveSixTenthsOfTenSeconds", 6.1, 10.0, false, false, true},
        ThresholdCase{"WarmAtTheFourSecondFloor", 4.0, 5.0, false, false, false},
        ThresholdCase{"WarmAboveTheFourSecondFloor", 4.1, 5.0, false, false, true},
        ThresholdCase{"WarmBelowTheFloorOnShortAudio", 3.9, 1.0, false, false, false},
        // Cold or after-idle runs get 12 s whatever the audio length.
        ThresholdCase{"ColdAtTwelveSeconds", 12.0, 100.0, true, false, false},
        ThresholdCase{"ColdAboveTwelveSeconds", 12.1, 100.0, true, false, true},
        ThresholdCase{"AfterIdleAboveTwelveSeconds", 12.1, 100.0, false, true, true},
        ThresholdCase{"ColdSlowOnShortAudio", 12.1, 0.5, true, false, true},
        ThresholdCase{"ColdUnderTwelveOnShortAudio", 11.0, 0.5, true, false, false},
        // Very short recordings are never judged.
        ThresholdCase{"AudioOfPointTwoNine", 100.0, 0.29, false, false, false},
        ThresholdCase{"AudioOfPointThree", 100.0, 0.3, false, false, true},
        ThresholdCase{"AudioNotANumber", 100.0, kNaN, false, false, false},
        // A fixed threshold replaces every rule, cold or warm, whatever the audio.
        ThresholdCase{"OverrideTripsAWarmRun", 1.6, 10.0, false, false, true, "1.5"},
        ThresholdCase{"OverrideTripsAColdRun", 1.6, 10.0, true, false, true, "1.5"},
        ThresholdCase{"OverrideIsStrict", 1.5, 10.0, false, false, false, "1.5"},
        ThresholdCase{"OverrideSparesASlowWarmRun", 6.1, 10.0, false, false, false, "7"},
        ThresholdCase{"VariableWinsOverTheDefaultsKey", 2.0, 10.0, false, false, true, "1.5", 10.0},
        ThresholdCase{"DefaultsKeyWhenTheVariableIsLetters", 3.1, 1.0, false, false, true, "abc", 3.0},
        ThresholdCase{"DefaultsKeyWhenTheVariableIsZero", 3.1, 1.0, false, false, true, "0", 3.0},
        ThresholdCase{"DefaultsKeyWhenTheVariableIsNegative", 3.1, 1.0, false, false, true, "-2", 3.0},
        ThresholdCase{"DefaultsKeyAlone", 3.1, 1.0, false, false, true, nullptr, 3.0},
        ThresholdCase{"NormalRulesWhenNeitherIsUsable", 3.1, 1.0, false, false, false, "abc", -1.0},
        ThresholdCase{"NormalRulesTripWhenNeitherIsUsable", 4.1, 5.0, false, false, true, "0", 0}),
    [](const ::testing::TestParamInfo<ThresholdCase>& param) { return std::string(param.param.name); });

TEST_F(PerformanceGuardTest, TheSystemSpeechEngineIsNeverJudged) {
    EXPECT_EQ(m_guard->evaluate(100.0, 10.0, false, false, systemModel()), Decision::noAction());
    EXPECT_EQ(m_guard->evaluate(100.0, 10.0, false, false, systemModel()), Decision::noAction());
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("PerformanceGuardStrikeCount")));
}

// --- Strikes over time (fake clock). ---

enum class Run { slow, healthy };

struct StrikeStep {
    double secondsLater;
    Run run;
    Decision expected;
};

struct StrikeCase {
    const char* name;
    bool systemSpeechUsable;
    std::vector<StrikeStep> steps;
};

void PrintTo(const StrikeCase& strikeCase, std::ostream* out) {
    *out << strikeCase.name;
}

class PerformanceGuardStrikes : public PerformanceGuardTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(PerformanceGuardStrikes, CountsStrikes) {
    makeGuard(GetParam().systemSpeechUsable);
    int index = 0;
    for (const StrikeStep& step : GetParam().steps) {
        m_clock.advanceSeconds(step.secondsLater);
        const Decision decision = step.run == Run::slow ? slowRun() : healthyRun();
        EXPECT_EQ(decision, step.expected) << "run " << index;
        ++index;
    }
}

const Decision kFirstStrike = Decision::strikeRecorded(6.1, 1);
const Decision kSwitch = Decision::switchToAppleSpeech(6.1);
const Decision kNoFallback = Decision::slowWithoutFallback(6.1);
const Decision kNothing = Decision::noAction();

INSTANTIATE_TEST_SUITE_P(
    Rules, PerformanceGuardStrikes,
    ::testing::Values(
        StrikeCase{"SecondStrikeWithin599Seconds", true, {{0, Run::slow, kFirstStrike}, {599, Run::slow, kSwitch}}},
        StrikeCase{
            "StrikeExactly600SecondsOldStillCounts", true, {{0, Run::slow, kFirstStrike}, {600, Run::slow, kSwitch}}},
        StrikeCase{"StrikeOlderThan600SecondsExpires",
                   true,
                   {{0, Run::slow, kFirstStrike}, {601, Run::slow, kFirstStrike}, {10, Run::slow, kSwitch}}},
        StrikeCase{"HealthyRunResetsTheCount",
                   true,
                   {{0, Run::slow, kFirstStrike}, {5, Run::healthy, kNothing}, {5, Run::slow, kFirstStrike}}},
        StrikeCase{"WithoutFallbackEverySlowRunWarnsAgain",
                   false,
                   {{0, Run::slow, kFirstStrike},
                    {10, Run::slow, kNoFallback},
                    {10, Run::slow, kNoFallback},
                    {590, Run::slow, kNoFallback}}},
        StrikeCase{"WithoutFallbackTheWarningsExpireToo",
                   false,
                   {{0, Run::slow, kFirstStrike}, {10, Run::slow, kNoFallback}, {601, Run::slow, kFirstStrike}}}),
    [](const ::testing::TestParamInfo<StrikeCase>& param) { return std::string(param.param.name); });

TEST_F(PerformanceGuardTest, StrikeKeysRecordTheCountAndTheTime) {
    slowRun();
    EXPECT_EQ(m_defaults->integer(QStringLiteral("PerformanceGuardStrikeCount")), 1);
    EXPECT_EQ(m_defaults->date(QStringLiteral("PerformanceGuardLastStrikeDate")), m_clock.wallNow());

    // A healthy run resets the count but keeps the date of the last strike.
    const QDateTime strikeTime = m_clock.wallNow();
    m_clock.advanceSeconds(30);
    healthyRun();
    EXPECT_EQ(m_defaults->integer(QStringLiteral("PerformanceGuardStrikeCount"), -1), 0);
    EXPECT_EQ(m_defaults->date(QStringLiteral("PerformanceGuardLastStrikeDate")), strikeTime);
}

TEST_F(PerformanceGuardTest, AStrikeDateThatIsNotADateNeverExpires) {
    m_defaults->setInteger(QStringLiteral("PerformanceGuardStrikeCount"), 1);
    m_defaults->setString(QStringLiteral("PerformanceGuardLastStrikeDate"), QStringLiteral("yesterday"));
    m_clock.advanceSeconds(100000);
    EXPECT_EQ(slowRun(), kSwitch);
}

// --- Switch, acknowledge, re-arm. ---

TEST_F(PerformanceGuardTest, SwitchDisarmsUntilRearmed) {
    slowRun();
    ASSERT_EQ(slowRun(), kSwitch);
    m_clock.advanceSeconds(1);
    m_guard->commitSwitch(localModel(), 6.1);

    EXPECT_FALSE(m_guard->isArmed());
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("AutoSwitchedToAppleSpeech")));
    EXPECT_EQ(m_defaults->string(QStringLiteral("AutoSwitchPreviousModelName")), QStringLiteral("ggml-large-v3-turbo"));
    EXPECT_EQ(m_defaults->doubleValue(QStringLiteral("AutoSwitchElapsedSeconds")), 6.1);
    EXPECT_EQ(m_defaults->date(QStringLiteral("AutoSwitchDate")), m_clock.wallNow());
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("PerformanceGuardStrikeCount")));
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("PerformanceGuardLastStrikeDate")));
    // Disarmed: even a very slow run is only logged.
    EXPECT_EQ(m_guard->evaluate(30.0, 10.0, false, false, localModel()), kNothing);
    EXPECT_EQ(logLines().size(), 3);

    m_guard->acknowledgeSwitch();
    EXPECT_FALSE(m_guard->isArmed());
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("AutoSwitchedToAppleSpeech")));
    for (const char* key : {"AutoSwitchPreviousModelName", "AutoSwitchElapsedSeconds", "AutoSwitchDate"}) {
        EXPECT_FALSE(m_defaults->contains(QString::fromLatin1(key))) << key;
    }

    m_defaults->setBool(QStringLiteral("PerformanceAutoSwitchDisabled"), false);
    m_guard->rearm();
    EXPECT_TRUE(m_guard->isArmed());
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("AutoSwitchedToAppleSpeech")));
    EXPECT_EQ(m_defaults->integer(QStringLiteral("PerformanceGuardStrikeCount")), 0);
    EXPECT_TRUE(m_defaults->contains(QStringLiteral("PerformanceAutoSwitchDisabled")));  // left alone
    EXPECT_EQ(slowRun(), kFirstStrike);
}

TEST_F(PerformanceGuardTest, DisabledGuardOnlyLogs) {
    m_defaults->setBool(QStringLiteral("PerformanceAutoSwitchDisabled"), true);
    EXPECT_FALSE(m_guard->isArmed());
    EXPECT_EQ(slowRun(), kNothing);
    EXPECT_EQ(slowRun(), kNothing);
    EXPECT_EQ(logLines().size(), 2);
    m_guard->rearm();
    EXPECT_FALSE(m_guard->isArmed());
}

TEST_F(PerformanceGuardTest, SystemSpeechModelOnlyWhileTheEngineCanServe) {
    const std::optional<TranscriptionModel> model = m_guard->appleSpeechModel();
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->name(), QStringLiteral("apple-speech"));
    EXPECT_EQ(model->provider(), ModelProvider::nativeApple);

    makeGuard(false);
    EXPECT_FALSE(m_guard->appleSpeechModel().has_value());
}

// --- The slow-run log. ---

TEST_F(PerformanceGuardTest, LocalRunsFromTwoSecondsAreLogged) {
    m_guard->evaluate(1.99, 10.0, false, false, localModel());
    EXPECT_FALSE(QFile::exists(logPath()));
    m_guard->evaluate(30.0, 10.0, false, false, systemModel());
    EXPECT_FALSE(QFile::exists(logPath()));

    TranscriptionPerformanceGuard guard(
        *m_defaults, m_clock, logPath(), [] { return true; },
        [] { return QStringLiteral("load=0.00s encode=1.20s decode=0.80s"); });
    guard.evaluate(2.0, 10.0, true, false, localModel());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression format(QStringLiteral(
        R"(^2026-01-15T09:00:00Z elapsed=2\.00s audio=10\.00s cold=true afterIdle=false model=ggml-large-v3-turbo )"
        R"(\| load=0\.00s encode=1\.20s decode=0\.80s \| thermal=\w+ lowPower=(true|false) .*cores=\d+.*$)"));
    EXPECT_TRUE(format.match(lines.first()).hasMatch()) << lines.first().toStdString();
    EXPECT_TRUE(readAll(logPath()).endsWith('\n'));
}

TEST_F(PerformanceGuardTest, PhasesAreNoneBeforeTheFirstWhisperRun) {
    m_guard->evaluate(2.5, 1.0, false, true, localModel());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(
        logLines().first().contains(QStringLiteral(" cold=false afterIdle=true model=ggml-large-v3-turbo | none | ")));
}

TEST_F(PerformanceGuardTest, NotWrittenUnderATestHarness) {
    qputenv(kHarnessVariable, "/tmp/harness.xctestconfiguration");
    EXPECT_EQ(slowRun(), kFirstStrike);
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(PerformanceGuardTest, LogKeepsTheLast200Lines) {
    QByteArray old;
    for (int i = 1; i <= 200; ++i) {
        old += "old line " + QByteArray::number(i) + '\n';
    }
    writeAll(logPath(), old);
    slowRun();

    const QByteArray written = readAll(logPath());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(lines.first(), QStringLiteral("old line 2"));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("elapsed=6.10s")));
    EXPECT_TRUE(written.endsWith('\n'));
    EXPECT_FALSE(written.endsWith("\n\n"));
}

TEST_F(PerformanceGuardTest, ShortLogGrowsUntouched) {
    // Blank lines and a last line without a line feed are kept as they are while the log is short.
    const QByteArray old = "first\n\nsecond\nthird";
    writeAll(logPath(), old);
    slowRun();
    const QByteArray written = readAll(logPath());
    EXPECT_TRUE(written.startsWith(old + "2026-01-15T09:00:00Z elapsed=6.10s")) << written.toStdString();
    EXPECT_EQ(written.count('\n'), old.count('\n') + 1);
}

TEST_F(PerformanceGuardTest, TrimmingDropsBlankLines) {
    QByteArray old;
    for (int i = 1; i <= 200; ++i) {
        old += "old line " + QByteArray::number(i) + "\n\n";
    }
    writeAll(logPath(), old);
    slowRun();
    const QByteArray written = readAll(logPath());
    EXPECT_EQ(written.count('\n'), 200);
    EXPECT_FALSE(written.contains("\n\n"));
}

// The log is replaced as a whole: a reader holding the old file keeps reading the old text, and nothing
// is left half written beside it.
TEST_F(PerformanceGuardTest, LogIsReplacedAtomically) {
    writeAll(logPath(), "kept line\n");
    const QString holder = m_dir.filePath(QStringLiteral("held-open.log"));
    ASSERT_EQ(::link(QFile::encodeName(logPath()).constData(), QFile::encodeName(holder).constData()), 0);

    slowRun();

    EXPECT_EQ(readAll(holder), QByteArray("kept line\n"));
    EXPECT_TRUE(readAll(logPath()).startsWith("kept line\n2026-01-15T09:00:00Z"));
    struct stat held {};
    struct stat current {};
    ASSERT_EQ(::stat(QFile::encodeName(holder).constData(), &held), 0);
    ASSERT_EQ(::stat(QFile::encodeName(logPath()).constData(), &current), 0);
    EXPECT_NE(held.st_ino, current.st_ino);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // defaults, log, holder
}

TEST_F(PerformanceGuardTest, MissingFolderLosesTheEntryButNotTheVerdict) {
    auto guard = TranscriptionPerformanceGuard(
        *m_defaults, m_clock, m_dir.filePath(QStringLiteral("gone/slow-runs.log")), [] { return true; });
    EXPECT_EQ(guard.evaluate(6.1, 10.0, false, false, localModel()), kFirstStrike);
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("gone"))).exists());
}

}  // namespace
