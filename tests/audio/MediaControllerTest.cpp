#include "audio/MediaController.h"
#include "support/PendingTask.h"

#include "platform/audio/OutputMute.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/ProcessWaits.h"
#include "support/PulseCommands.h"
#include "support/UnreachableFolder.h"
#include "support/Watchdog.h"
#include "support/WholeFile.h"
#include "support/WithoutFileOverride.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The output is the test session's real default sink "spk" in PulseAudio, read back with pactl; time is
// a fake clock, so every delay is checked to the millisecond without waiting for it. The note of muted
// outputs is a real file, read again by a controller made afresh, as by the next start of the app.

namespace {

using namespace std::chrono_literals;

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    expectFinished(process, 10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool speakerMuted() {
    return pactl({QStringLiteral("get-sink-mute"), QStringLiteral("spk")}) == QLatin1String("Mute: yes");
}

// The user's own mute key.
void setSpeakerMuted(bool muted) {
    pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), muted ? QStringLiteral("1") : QStringLiteral("0")});
}

QCoro::Task<> keepResult(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result) {
    *result = co_await std::move(task);
}

class MediaControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pactl({QStringLiteral("get-default-sink")}), QLatin1String("spk"))
            << "run inside scripts/test-session";
        ASSERT_TRUE(m_dir.isValid());
        setSpeakerMuted(false);
    }
    void TearDown() override { setSpeakerMuted(false); }

    // Made on first use, so a test can store settings first as a previous run of the app would have.
    MediaController& controller() {
        if (!m_controller) {
            m_controller = std::make_unique<MediaController>(m_output, m_defaults, m_clock, m_record);
        }
        return *m_controller;
    }
    // The run ends without unmuting, as a crash or a kill ends it; the next one starts.
    void restart() {
        m_controller.reset();
        controller();
    }
    // The outputs the note names, as the next start would read them.
    QStringList written() const {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The recording starts.
    std::optional<bool> mute() {
        auto result = std::make_shared<std::optional<bool>>();
        keepResult(controller().muteSystemAudio(), result);
        FakeClock::flushQueuedWork();
        return *result;
    }
    // The recording stops.
    PendingTask unmute() { return PendingTask(controller().unmuteSystemAudio()); }

    FakeClock m_clock;
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    QString m_record = m_dir.filePath(QString::fromLatin1(MediaController::kMutedOutputsFileName));
    OutputMute m_output;
    std::unique_ptr<MediaController> m_controller;
};

struct DelayCase {
    const char* name;
    std::optional<double> stored;  // "audioResumptionDelay" as stored, or absent
    Clock::Duration wait;
};

void PrintTo(const DelayCase& delay, std::ostream* out) {
    *out << delay.name;
}

class MediaControllerDelayTest : public MediaControllerTest, public ::testing::WithParamInterface<DelayCase> {};

// Muted from the start of the recording until exactly the resumption delay after its stop.
TEST_P(MediaControllerDelayTest, MutesWhileRecordingAndUnmutesAfterTheDelay) {
    if (GetParam().stored) {
        m_defaults.setDouble(QString::fromLatin1(MediaController::kAudioResumptionDelayKey), *GetParam().stored);
    }
    EXPECT_EQ(mute(), true);
    EXPECT_TRUE(speakerMuted());

    const PendingTask unmuting = unmute();
    if (GetParam().wait > Clock::Duration::zero()) {
        m_clock.advance(GetParam().wait - 1ms);
        EXPECT_FALSE(unmuting.finished());
        EXPECT_TRUE(speakerMuted());
        m_clock.advance(1ms);
    }
    EXPECT_TRUE(unmuting.finished());
    EXPECT_FALSE(speakerMuted());
}

INSTANTIATE_TEST_SUITE_P(Delays, MediaControllerDelayTest,
                         ::testing::Values(DelayCase{"Default", std::nullopt, 500ms}, DelayCase{"Stored", 1.25, 1250ms},
                                           DelayCase{"Zero", 0.0, 0ms}, DelayCase{"Negative", -2.0, 0ms}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The user muted the output before dictating: it stays muted after the recording, through the cue that
// must be heard too, and the next recording (once the user has unmuted) is handled afresh.
TEST_F(MediaControllerTest, AnOutputTheUserMutedStaysMuted) {
    setSpeakerMuted(true);
    EXPECT_EQ(mute(), true);
    controller().unmuteForCue();
    EXPECT_TRUE(speakerMuted());
    const PendingTask unmuting = unmute();
    m_clock.advance(2s);
    EXPECT_TRUE(unmuting.finished());
    EXPECT_TRUE(speakerMuted());

    setSpeakerMuted(false);
    EXPECT_EQ(mute(), true);
    EXPECT_TRUE(speakerMuted());
    const PendingTask next = unmute();
    m_clock.advance(500ms);
    EXPECT_FALSE(speakerMuted());
}

// The stop cue opens an output we muted at once; the delayed unmute that follows finds nothing to do.
TEST_F(MediaControllerTest, TheCueUnmutesAnOutputWeMuted) {
    EXPECT_EQ(mute(), true);
    controller().unmuteForCue();
    EXPECT_FALSE(speakerMuted());
    const PendingTask unmuting = unmute();
    m_clock.advance(500ms);
    EXPECT_TRUE(unmuting.finished());
    EXPECT_FALSE(speakerMuted());
}

struct SecondRecordingCase {
    const char* name;
    bool cuePlayedAtStop;
};

void PrintTo(const SecondRecordingCase& second, std::ostream* out) {
    *out << second.name;
}

class MediaControllerSecondRecordingTest : public MediaControllerTest,
                                           public ::testing::WithParamInterface<SecondRecordingCase> {};

// A recording that starts 0.2 s after the previous one stopped keeps the output muted: the first stop's
// unmute never acts, whether or not its cue had opened the output meanwhile, and only the second stop's
// unmute does.
TEST_P(MediaControllerSecondRecordingTest, ASecondRecordingInsideTheDelayKeepsItMuted) {
    EXPECT_EQ(mute(), true);
    if (GetParam().cuePlayedAtStop) {
        controller().unmuteForCue();
    }
    const PendingTask first = unmute();
    m_clock.advance(200ms);

    EXPECT_EQ(mute(), true);
    EXPECT_TRUE(speakerMuted());
    EXPECT_TRUE(first.finished());
    m_clock.advance(5s);
    EXPECT_TRUE(speakerMuted());

    const PendingTask second = unmute();
    m_clock.advance(499ms);
    EXPECT_TRUE(speakerMuted());
    m_clock.advance(1ms);
    EXPECT_TRUE(second.finished());
    EXPECT_FALSE(speakerMuted());
}

INSTANTIATE_TEST_SUITE_P(Stops, MediaControllerSecondRecordingTest,
                         ::testing::Values(SecondRecordingCase{"Silent", false},
                                           SecondRecordingCase{"WithStopCue", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// With the feature off a recording touches nothing, and neither does the cue, muted or not.
TEST_F(MediaControllerTest, SwitchedOffNothingIsTouched) {
    controller().setSystemMuteEnabled(false);
    EXPECT_EQ(mute(), false);
    EXPECT_FALSE(speakerMuted());
    controller().unmuteForCue();
    const PendingTask unmuting = unmute();
    EXPECT_TRUE(unmuting.finished());

    setSpeakerMuted(true);
    EXPECT_EQ(mute(), false);
    controller().unmuteForCue();
    const PendingTask again = unmute();
    m_clock.advance(1s);
    EXPECT_TRUE(speakerMuted());
}

// Turning the feature off while the output is muted for a recording must not leave it muted for good.
TEST_F(MediaControllerTest, SwitchingOffDuringARecordingStillRestoresTheOutput) {
    EXPECT_EQ(mute(), true);
    controller().setSystemMuteEnabled(false);
    const PendingTask unmuting = unmute();
    m_clock.advance(500ms);
    EXPECT_TRUE(unmuting.finished());
    EXPECT_FALSE(speakerMuted());
}

// No such output: nothing is muted, the recorder is told so, and no unmute is attempted later.
TEST_F(MediaControllerTest, AnOutputThatCannotBeMutedIsLeftAlone) {
    OutputMute missing(QStringLiteral("quelvox_no_such_sink"));
    MediaController broken(missing, m_defaults, m_clock, m_record);
    auto result = std::make_shared<std::optional<bool>>();
    keepResult(broken.muteSystemAudio(), result);
    EXPECT_EQ(*result, false);
    const PendingTask unmuting(broken.unmuteSystemAudio());
    m_clock.advance(500ms);
    EXPECT_TRUE(unmuting.finished());
    EXPECT_FALSE(speakerMuted());
}

// Both settings live in the user defaults: absent they read as on and 0.5 s, every change is stored, and
// a value written there by anyone (the settings page) takes effect.
TEST_F(MediaControllerTest, SettingsLiveInTheUserDefaults) {
    const QString enabledKey = QString::fromLatin1(MediaController::kSystemMuteEnabledKey);
    const QString delayKey = QString::fromLatin1(MediaController::kAudioResumptionDelayKey);
    EXPECT_TRUE(controller().isSystemMuteEnabled());
    EXPECT_EQ(controller().audioResumptionDelay(), 0.5);

    controller().setSystemMuteEnabled(false);
    controller().setAudioResumptionDelay(1.5);
    EXPECT_EQ(m_defaults.object(enabledKey), QVariant(false));
    EXPECT_EQ(m_defaults.doubleValue(delayKey), 1.5);
    UserDefaults reread(m_defaults.filePath());
    MediaController restarted(m_output, reread, m_clock, m_record);
    EXPECT_FALSE(restarted.isSystemMuteEnabled());
    EXPECT_EQ(restarted.audioResumptionDelay(), 1.5);

    m_defaults.setBool(enabledKey, true);
    m_defaults.setDouble(delayKey, 0.25);
    EXPECT_TRUE(controller().isSystemMuteEnabled());
    EXPECT_EQ(controller().audioResumptionDelay(), 0.25);
}

// A run killed in the middle of a dictation (SIGKILL: nothing of it runs any more) left the output
// muted. The next start gives it back, and its own dictations mute and unmute as usual.
TEST_F(MediaControllerTest, AKilledDictationsMuteIsUndoneAtTheNextStart) {
    QProcess run;
    run.start(QStringLiteral(MUTE_PROBE), {m_record, m_dir.filePath(QStringLiteral("probe-defaults.json"))});
    ASSERT_TRUE(run.waitForReadyRead(10000)) << run.readAllStandardError().toStdString();
    ASSERT_EQ(run.readLine().trimmed(), QByteArrayLiteral("muted"));
    run.kill();
    ASSERT_TRUE(run.waitForFinished(10000));
    ASSERT_EQ(run.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(speakerMuted());
    EXPECT_EQ(written(), QStringList{QStringLiteral("spk")});

    controller().restoreOutputsLeftMuted();
    EXPECT_FALSE(speakerMuted());
    EXPECT_FALSE(QFileInfo::exists(m_record));

    EXPECT_EQ(mute(), true);
    EXPECT_TRUE(speakerMuted());
    const PendingTask unmuting = unmute();
    m_clock.advance(500ms);
    EXPECT_FALSE(speakerMuted());
    EXPECT_FALSE(QFileInfo::exists(m_record));
}

// What the next start finds, after a run ended (as by a kill) at some moment of its dictation.
TEST_F(MediaControllerTest, TheNextStartGivesBackOnlyWhatARunMutedItself) {
    struct Case {
        const char* name;
        bool userMutedFirst;  // the user's mute key, before the dictation
        bool cueOpenedIt;     // the run ended after the stop cue, before the delayed unmute
        bool mutedAfterStart;
    };
    const Case cases[] = {
        {"ended while recording", false, false, false},
        {"the user's own mute", true, false, true},
        {"ended after the stop cue", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSpeakerMuted(c.userMutedFirst);
        EXPECT_EQ(mute(), true);
        if (c.cueOpenedIt) {
            controller().unmuteForCue();
        }
        EXPECT_EQ(written().isEmpty(), c.userMutedFirst) << "only a mute of ours is written down";
        restart();
        controller().restoreOutputsLeftMuted();
        EXPECT_EQ(speakerMuted(), c.mutedAfterStart);
        EXPECT_FALSE(QFileInfo::exists(m_record));
    }
}

// A start before the sound server was there (a start at login) could not give the output back. The
// first dictation does, rather than take the output for one the user muted and leave it so for good.
TEST_F(MediaControllerTest, AMuteLeftBehindIsGivenBackByTheFirstDictation) {
    EXPECT_EQ(mute(), true);
    restart();
    EXPECT_TRUE(speakerMuted());

    EXPECT_EQ(mute(), true);
    EXPECT_EQ(written(), QStringList{QStringLiteral("spk")});
    const PendingTask unmuting = unmute();
    m_clock.advance(500ms);
    EXPECT_FALSE(speakerMuted());
    EXPECT_FALSE(QFileInfo::exists(m_record));
}

// An output that is gone (unplugged) when the start looks stays written down: the server mutes it again
// when it comes back, and a later start gives it back then.
TEST_F(MediaControllerTest, AMutedOutputThatIsGoneStaysWrittenDown) {
    const QString name = PulseCommands::uniqueName("headset");
    {
        PulseCommands::LoadedModule headset({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name});
        ASSERT_TRUE(headset.loaded());
        pactl({QStringLiteral("set-default-sink"), name});
        EXPECT_EQ(mute(), true);
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("spk")});
    }
    restart();
    controller().restoreOutputsLeftMuted();
    EXPECT_EQ(written(), QStringList{name});
}

// The user picks another output while a dictation has the first one muted: the mute is undone on the
// output that was muted, not on the new default, whether the dictation ends first or a second one
// starts on the new output before the first one's unmute.
TEST_F(MediaControllerTest, TheOutputMutedIsTheOneGivenBackAfterTheUserSwitchesOutputs) {
    const QString name = PulseCommands::uniqueName("other");
    PulseCommands::LoadedModule other({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name});
    ASSERT_TRUE(other.loaded());
    const auto otherMuted = [&] {
        return pactl({QStringLiteral("get-sink-mute"), name}) == QLatin1String("Mute: yes");
    };
    struct Restore {
        ~Restore() { pactl({QStringLiteral("set-default-sink"), QStringLiteral("spk")}); }
    } restoreDefault;

    for (const bool secondDictation : {false, true}) {
        SCOPED_TRACE(secondDictation);
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("spk")});
        EXPECT_EQ(mute(), true);
        pactl({QStringLiteral("set-default-sink"), name});
        PendingTask first = unmute();
        if (secondDictation) {
            m_clock.advance(200ms);
            EXPECT_EQ(mute(), true);
            EXPECT_FALSE(speakerMuted());
            EXPECT_TRUE(otherMuted());
            first = unmute();
        }
        m_clock.advance(500ms);
        EXPECT_TRUE(first.finished());
        EXPECT_FALSE(speakerMuted());
        EXPECT_FALSE(otherMuted());
        EXPECT_FALSE(QFileInfo::exists(m_record));
    }
}

// The data folder cannot be looked into: the controller is made at once (its note of muted outputs used
// to search for ever for a name to keep itself aside under, and the app never came up), gives back
// nothing, mutes nothing it cannot write down, and leaves the note that may be in there as it is.
TEST_F(MediaControllerTest, ADataFolderThatCannotBeLookedIntoHoldsUpNothing) {
    for (const UnreachableFolder& fault : UnreachableFolder::all()) {
        SCOPED_TRACE(fault.name);
        m_controller.reset();
        const QString folder = m_dir.filePath(QString::fromLatin1(fault.name));
        m_record = folder + u'/' + QString::fromLatin1(MediaController::kMutedOutputsFileName);
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(writeWholeFile(m_record, QByteArrayLiteral("spk\n")));
        }
        ASSERT_TRUE(fault.makeAt(folder));
        {
            const WithoutFileOverride asUser;
            const Watchdog watchdog(fault.name, std::chrono::seconds(20));
            controller().restoreOutputsLeftMuted();
            EXPECT_EQ(mute(), false);
            EXPECT_FALSE(speakerMuted());
            EXPECT_TRUE(unmute().finished());
        }
        UnreachableFolder::undoAt(folder);
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            EXPECT_EQ(written(), QStringList{QStringLiteral("spk")});
        }
    }
}

// The note of muted outputs is not always what a run wrote: cut short, not text, emptied, grown huge,
// replaced by a folder or a link, unreadable. None of it is trusted (a muted speaker it seems to name
// stays as it is), it is kept aside as it is, neither deleted nor followed, and the dictations of this
// run begin a note of their own. When even keeping it aside fails, nothing is written over it and so
// nothing is muted.
TEST_F(MediaControllerTest, ADamagedNoteIsKeptAsideAndANewOneBegun) {
    enum class Kind { file, folder, link };
    struct Case {
        const char* name;
        std::function<void(const QString& note, const QString& outside)> make;
        Kind kind;
        bool folderReadOnly;  // the note cannot be moved aside
    };
    const auto write = [](const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeWholeFile(path, bytes)); };
    const Case cases[] = {
        {"cut short", [&](const QString& note, const QString&) { write(note, QByteArrayLiteral("spk")); }, Kind::file,
         false},
        {"empty", [&](const QString& note, const QString&) { write(note, QByteArray()); }, Kind::file, false},
        {"not text",
         [&](const QString& note, const QString&) { write(note, QByteArrayLiteral("spk\n\xff\xfe\n")); }, Kind::file,
         false},
        {"a line that is no name",
         [&](const QString& note, const QString&) { write(note, QByteArrayLiteral("spk\n../spk\n")); }, Kind::file,
         false},
        {"far too large",
         [&](const QString& note, const QString&) {
             write(note, QByteArrayLiteral("spk\n"));
             QFile file(note);
             ASSERT_TRUE(file.resize(qint64(4) << 20));  // a hole of zeros after a good first line
         },
         Kind::file, false},
        {"unreadable",
         [&](const QString& note, const QString&) {
             write(note, QByteArrayLiteral("spk\n"));
             ASSERT_EQ(::chmod(QFile::encodeName(note).constData(), 0), 0);
         },
         Kind::file, false},
        {"a folder",
         [&](const QString& note, const QString&) {
             ASSERT_TRUE(QDir().mkpath(note));
             write(note + QStringLiteral("/spk"), QByteArrayLiteral("kept"));
         },
         Kind::folder, false},
        {"a link to a note elsewhere",
         [&](const QString& note, const QString& outside) {
             write(outside, QByteArrayLiteral("spk\n"));
             ASSERT_TRUE(QFile::link(outside, note));
         },
         Kind::link, false},
        {"cut short in a folder that cannot change",
         [&](const QString& note, const QString&) { write(note, QByteArrayLiteral("spk")); }, Kind::file, true},
    };
    const QString fileName = QString::fromLatin1(MediaController::kMutedOutputsFileName);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_dir.filePath(QStringLiteral("run-%1").arg(++number));
        ASSERT_TRUE(QDir().mkpath(folder));
        m_record = folder + u'/' + fileName;
        const QString outside = folder + QStringLiteral("-elsewhere");
        c.make(m_record, outside);
        if (HasFatalFailure()) {
            return;
        }
        const auto bytesAt = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        };
        const QByteArray made = c.kind == Kind::file ? bytesAt(m_record) : QByteArray();
        // The speaker a crashed run would have left muted: the damaged note is no proof that it was ours.
        setSpeakerMuted(true);
        if (c.folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        }
        std::optional<bool> muted;
        {
            const WithoutFileOverride asUser;  // root moves and reads what the user could not
            restart();
            controller().restoreOutputsLeftMuted();
            EXPECT_TRUE(speakerMuted()) << "a damaged note gives nothing back";
            setSpeakerMuted(false);
            muted = mute();
        }

        const QStringList aside = QDir(folder).entryList({fileName + QStringLiteral(".unusable-*")},
                                                         QDir::AllEntries | QDir::Hidden | QDir::System);
        if (c.folderReadOnly) {
            EXPECT_TRUE(aside.isEmpty()) << aside.join(u' ').toStdString();
            EXPECT_TRUE(bytesAt(m_record) == made) << "nothing is written over it";
            EXPECT_EQ(muted, false) << "an output that cannot be written down is not muted";
            EXPECT_FALSE(speakerMuted());
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            continue;
        }
        ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
        const QFileInfo kept(folder + u'/' + aside.first());
        switch (c.kind) {
        case Kind::file:
            EXPECT_TRUE(kept.isFile() && !kept.isSymLink());
            EXPECT_TRUE(bytesAt(kept.filePath()) == made) << "kept byte for byte";
            break;
        case Kind::folder:
            EXPECT_EQ(bytesAt(kept.filePath() + QStringLiteral("/spk")), QByteArrayLiteral("kept"));
            break;
        case Kind::link:
            EXPECT_TRUE(kept.isSymLink());
            EXPECT_EQ(kept.symLinkTarget(), outside);
            EXPECT_EQ(bytesAt(outside), QByteArrayLiteral("spk\n")) << "the link is not followed";
            break;
        }

        // This run's dictation is written down in a note of its own, crossed off once given back.
        EXPECT_EQ(muted, true);
        EXPECT_TRUE(speakerMuted());
        EXPECT_TRUE(QFileInfo(m_record).isFile() && !QFileInfo(m_record).isSymLink());
        EXPECT_EQ(written(), QStringList{QStringLiteral("spk")});
        const PendingTask unmuting = unmute();
        m_clock.advance(500ms);
        EXPECT_TRUE(unmuting.finished());
        EXPECT_FALSE(speakerMuted());
        EXPECT_FALSE(QFileInfo::exists(m_record));
        EXPECT_TRUE(QFileInfo(kept.filePath()).exists() || QFileInfo(kept.filePath()).isSymLink())
            << "what was kept aside stays";
    }
}

// Nothing is muted that could not be written down first: a crash would leave it muted for good.
TEST_F(MediaControllerTest, AnOutputThatCannotBeWrittenDownIsNotMuted) {
    m_record =
        m_dir.filePath(QStringLiteral("no-such-folder/")) + QString::fromLatin1(MediaController::kMutedOutputsFileName);
    EXPECT_EQ(mute(), false);
    EXPECT_FALSE(speakerMuted());
    const PendingTask unmuting = unmute();
    EXPECT_TRUE(unmuting.finished());
}

}  // namespace
