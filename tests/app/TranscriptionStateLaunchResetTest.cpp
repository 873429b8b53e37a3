#include "DictationFixture.h"

#include "cleanup/WordReplacement.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The launch reset and its three cleanup stages on a real store and real files, with the fake clock's
// wall time as "now".

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 86400;

class LaunchResetTest : public DictationFixture {
protected:
    LaunchResetTest() : m_log("com.quelvox.app.TranscriptionState") {}

    QDateTime ago(double seconds) { return m_clock.wallNow().addMSecs(-static_cast<qint64>(seconds * 1000)); }

    // A recording file in "Recordings", last written `age` seconds ago.
    QString recording(const QString& name, double age) {
        const QString file = state().recordingsDirectory() + u'/' + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("RIFF");
        out.flush();  // a write still buffered at close() would date the file now
        EXPECT_TRUE(out.setFileTime(ago(age), QFileDevice::FileModificationTime));
        out.close();
        return file;
    }

    Transcription* entry(const QString& status, double age, const std::optional<QString>& file) {
        auto* made = m_context->insert(std::make_unique<Transcription>(
            QStringLiteral("text"), 1.0,
            file ? std::optional<QString>(QUrl::fromLocalFile(*file).toString()) : std::nullopt,
            *transcriptionStatusFromText(status), m_clock));
        made->setTimestamp(ago(age));
        EXPECT_TRUE(m_context->save().ok());
        return made;
    }

    void reset() {
        [](TranscriptionState& s) -> QCoro::Task<> { co_await s.resetOnLaunch(); }(state());
        settle();
    }

    LogCapture m_log;
};

TEST_F(LaunchResetTest, UnreferencedRecordingsGoOnlyWhenOlderThanADay) {
    struct Case {
        const char* name;
        double age;
        bool referenced;
        bool stays;
    };
    const Case cases[] = {
        {"old-orphan.wav", 25 * kHour, false, false},  {"young-orphan.wav", 23 * kHour, false, true},
        {"old-referenced.wav", 30 * kDay, true, true}, {"old-orphan.m4a", 25 * kHour, false, false},
        {"UPPER.WAV", 25 * kHour, false, true},        {"notes.txt", 25 * kHour, false, true},
    };
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    std::vector<QString> files;
    for (const Case& c : cases) {
        files.push_back(recording(QString::fromLatin1(c.name), c.age));
        if (c.referenced) {
            entry(QStringLiteral("complete"), 0, files.back());
        }
    }
    reset();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(QFileInfo::exists(files[i]), cases[i].stays) << cases[i].name;
    }
    EXPECT_TRUE(m_log.contains(QStringLiteral("Cleaned up orphaned recording: old-orphan.wav")));
}

TEST_F(LaunchResetTest, AWavWhoseEntryMovedToItsM4AIsAnOrphan) {
    const QString wav = recording(QStringLiteral("A.wav"), 2 * kDay);
    const QString m4a = recording(QStringLiteral("A.m4a"), 2 * kDay);
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    entry(QStringLiteral("complete"), 2 * kDay, m4a);
    reset();
    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_TRUE(QFileInfo::exists(m4a));
}

TEST_F(LaunchResetTest, StalePendingEntriesGoWithTheirAudio) {
    const QString oldFile = recording(QStringLiteral("old.wav"), 2 * kHour);
    const QString youngFile = recording(QStringLiteral("young.wav"), 0.5 * kHour);
    Transcription* stale = entry(QStringLiteral("pending"), 2 * kHour, oldFile);
    entry(QStringLiteral("pending"), 0.5 * kHour, youngFile);
    entry(QStringLiteral("failed"), 2 * kHour, std::nullopt);
    Q_UNUSED(stale);
    reset();
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_TRUE(QFileInfo::exists(youngFile));
    QStringList statuses;
    for (Transcription* e : entries()) {
        statuses << e->transcriptionStatus().value_or(QString());
    }
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{"failed", "pending"}));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Cleaned up 1 stale pending transcription(s)")));
}

// An entry may name any path (an edited or foreign store): the cleanup deletes only our recordings.
TEST_F(LaunchResetTest, CleanupNeverDeletesOutsideTheRecordingsFolder) {
    const QString outside = m_dir.filePath(QStringLiteral("precious.wav"));
    QFile out(outside);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("keep me");
    out.close();
    entry(QStringLiteral("pending"), 2 * kHour, outside);
    entry(QStringLiteral("complete"), 30 * kDay, outside);
    entry(QStringLiteral("complete"), 30 * kDay, state().recordingsDirectory() + QStringLiteral("/../precious.wav"));
    reset();
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(LaunchResetTest, RetentionDeletesOldHistoryFiveHundredPerLaunch) {
    struct Case {
        qint64 days;
        std::size_t left;
    };
    for (const Case c : {Case{-1, 3}, Case{0, 3}, Case{7, 2}}) {
        SCOPED_TRACE(c.days);
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), c.days);
        const QString file = recording(QStringLiteral("eight-days.m4a"), 8 * kDay);
        entry(QStringLiteral("failed"), 8 * kDay, file);
        entry(QStringLiteral("complete"), 6 * kDay, std::nullopt);
        entry(QStringLiteral("complete"), 1 * kDay, std::nullopt);
        reset();
        EXPECT_EQ(entries().size(), c.left);
        EXPECT_EQ(QFileInfo::exists(file), c.left == 3);
    }

    for (Transcription* e : entries()) {
        m_context->remove(e);
    }
    ASSERT_TRUE(m_context->save().ok());
    for (int i = 0; i < 650; ++i) {
        m_context
            ->insert(
                std::make_unique<Transcription>(QString(), 1.0, std::nullopt, TranscriptionStatus::complete, m_clock))
            ->setTimestamp(ago(10 * kDay));
    }
    ASSERT_TRUE(m_context->save().ok());
    reset();
    EXPECT_EQ(entries().size(), 150U);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Retention cleanup: deleted 500 transcription(s) older than 7 days")));
    reset();
    EXPECT_TRUE(entries().empty());
}

TEST_F(LaunchResetTest, ResetLeavesAnIdleControllerMigratesShortcutsAndEntersStandbyOnlyWhenAllowed) {
    auto* shortcut = m_context->insert(std::make_unique<WordReplacement>(
        QStringLiteral("my address"), QStringLiteral("1 Main St"), WordReplacement::Source::shortcut));
    ASSERT_TRUE(m_context->save().ok());
    struct Case {
        bool keepReady;
        MicrophonePermission permission;
        int standby;
    };
    int expected = 0;
    for (const Case c : {Case{true, MicrophonePermission::denied, 0}, Case{false, MicrophonePermission::authorized, 0},
                         Case{true, MicrophonePermission::authorized, 1}}) {
        m_defaults.setBool(QStringLiteral("KeepMicReady"), c.keepReady);
        m_peers.permission = c.permission;
        reset();
        expected += c.standby;
        EXPECT_EQ(recorder().standbyEntries, expected);
    }
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    EXPECT_FALSE(state().miniRecorderError());
    EXPECT_EQ(shortcut->originalText(), QStringLiteral("insert my address"));
    EXPECT_EQ(m_peers.bootstraps, 3);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Resetting recording state on launch")));
}

// The reset waits for the window's first showing; a key pressed before then starts a dictation the
// reset must not end, whether the microphone is still starting or already recording.
TEST_F(LaunchResetTest, ADictationBegunBeforeTheResetGoesOnToItsEntry) {
    for (const bool startStillUnderWay : {true, false}) {
        SCOPED_TRACE(startStillUnderWay);
        m_state.reset();
        if (startStillUnderWay) {
            recorder().startGate.close();
        }
        engine().answers.push_back(TranscriptionResult(QStringLiteral("spoken before the window showed")));
        trigger();
        reset();
        EXPECT_EQ(recorder().stops, 0);
        EXPECT_EQ(state().recordingState(), RecordingState::recording);
        EXPECT_TRUE(state().isMiniRecorderVisible());
        recorder().startGate.open();
        advance(2);
        trigger();
        EXPECT_EQ(recorder().stops, 1);
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
    }
    const auto stored = entries();
    ASSERT_EQ(stored.size(), 2U);
    for (Transcription* entry : stored) {
        EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
        EXPECT_EQ(entry->text(), QStringLiteral("spoken before the window showed"));
    }
}

TEST_F(LaunchResetTest, AMissingRecordingsFolderSkipsOnlyTheFirstStage) {
    QDir(state().recordingsDirectory()).removeRecursively();
    entry(QStringLiteral("pending"), 2 * kHour, std::nullopt);
    reset();
    EXPECT_TRUE(entries().empty());
}

}  // namespace
