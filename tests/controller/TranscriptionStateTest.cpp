/*
 * Drives a TranscriptionState, made on demand by state(), through whole dictations and checks what
 * reaches its surroundings: stored entries, files in the recordings folder, notes, toasts, pastes
 * and the ordered list of calls made on fake peers. A case arranges defaults, peers or engine
 * answers first, then calls trigger() to start and again to stop, moving time with advance() and
 * letting pending work finish with settle(). Gates on the fake engine and recorder hold a
 * recognition or a microphone start open, so that a cancel or a second press can land in the
 * middle. Table-driven cases drop the controller between rows, while the defaults, the store and
 * the notification centre carry over, so rows clean up what they depend on. The retry cases at the
 * end reuse the same helpers on an entry that a first dictation has stored.
 */
#include "DictationFixture.h"

#include "audio/RecordingLoudness.h"
#include "audio/RecordingSounds.h"
#include "core/AppNotifications.h"
#include "core/TranscriptionError.h"
#include "core/TranscriptionStatus.h"
#include "platform/audio/AudioFiles.h"
#include "platform/store/SqliteDatabase.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/RecordingSoundPrinter.h"
#include "support/SqliteProbe.h"
#include "support/StoreSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// The dictation controller's rules, each driven through its public triggers with a fake clock.

namespace {

using Decision = TranscriptionPerformanceGuard::Decision;

class TranscriptionStateTest : public DictationFixture {
public:
    // One whole dictation: show and start, speak for `seconds`, stop; the pipeline runs to its end.
    void dictate(const QString& recognized, double seconds = 1.0) {
        // The answer is queued before the first trigger because recognition may run to its end
        // inside the second one. Time does not move after the stop, so work on a delay, such as
        // the paste 0.1 s later, is still pending when this returns; callers that need it advance
        // the clock themselves.
        engine().answers.push_back(TranscriptionResult(recognized));
        trigger();
        advance(seconds);
        trigger();
    }
    // An entry without a recording gives an empty path, which no existence check accepts, so
    // callers can pass the optional on without testing it first.
    QString path(const std::optional<QString>& url) const { return QUrl(url.value_or(QString())).toLocalFile(); }
    void cancel() {
        // The controller comes in as a parameter, not a capture: a coroutine keeps its parameters
        // in its own frame, while the captures belong to the lambda object, a temporary that is
        // gone at the end of this statement even if the coroutine is still suspended.
        [](TranscriptionState& s) -> QCoro::Task<> { co_await s.cancelRecording(); }(state());
        settle();
    }
    // A dictation cancelled while the engine, held meanwhile, recognises it; it then answers `answer`.
    void cancelWhileRecognising(const TranscriptionResult& answer) {
        // The gate has to be shut before the second trigger, or recognition would finish at once
        // and the cancel would find nothing running. It opens after the cancel, and the last
        // second of clock time lets the abandoned pipeline return and clean up.
        engine().gate.close();
        engine().answers.push_back(answer);
        trigger();
        advance(1);
        trigger();
        cancel();
        engine().gate.open();
        advance(1);
    }
    // What the recordings folder holds, hidden files (the list of recordings under way) included.
    QStringList recordingsLeft() {
        // Hidden is needed for the list of recordings under way, whose name starts with a dot;
        // without the flag a stale list would go unnoticed by the cases that expect an empty
        // folder.
        return QDir(state().recordingsDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The next start of the app, as far as the controller goes: a new one over the same folder and store,
    // and its launch reset.
    void restart() {
        // The old controller is gone before the clock moves, so the minute passes with none alive
        // and nothing of the old one can act in it. The state() call below then builds the
        // successor, which has the folder and the store as its sole knowledge of what went before.
        m_state.reset();
        advance(60);
        [](TranscriptionState& s) -> QCoro::Task<> { co_await s.resetOnLaunch(); }(state());
        settle();
    }
    int observed(const QString& name) {
        int count = 0;
        m_center.addObserver(name, nullptr, [&count](const Notification&) { ++count; });
        return count;
    }
};

TEST_F(TranscriptionStateTest, ConstructionReadsTheRecorderFlagsAndMakesTheFolders) {
    // Stored before the first state() call, since that call builds the controller and the flags
    // are read during construction.
    m_defaults.setBool(QStringLiteral("FloatingRecorderEnabled"), false);
    EXPECT_FALSE(state().isFloatingRecorderEnabled());
    EXPECT_FALSE(state().isNotchRecorderEnabled());
    EXPECT_TRUE(state().isMenuBarRecorderEnabled());
    EXPECT_TRUE(QFileInfo(state().recordingsDirectory()).isDir());
    EXPECT_TRUE(QFileInfo(state().modelsDirectory()).isDir());
    ASSERT_TRUE(state().currentTranscriptionModel());
    EXPECT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("apple-speech"));

    // The setter is checked through the defaults and not through its getter, so a flag changed
    // merely in memory would fail here.
    state().setNotchRecorderEnabled(true);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("NotchRecorderEnabled")));
}

TEST_F(TranscriptionStateTest, TheTwoNotificationsReachTheTriggers) {
    engine();
    m_center.post(AppNotifications::toggleMiniRecorder);
    settle();
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    m_center.post(AppNotifications::dismissMiniRecorder);
    settle();
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
}

TEST_F(TranscriptionStateTest, AStartRunsItsHooksInOrder) {
    // Set before the trigger because the frontmost app is captured during the start; the
    // identifier checked below is the one given here.
    m_peers.frontmostApp = DetectedApp{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}, {}};
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    EXPECT_TRUE(state().isMiniRecorderVisible());
    // Compares the first eight calls, in order, and leaves later ones open. The cue and the panel
    // lead, so the user sees a response before the slower look at the desktop begins; a new hook
    // placed among these eight has to be added here at its position.
    EXPECT_EQ(m_peers.calls.mid(0, 8),
              (QStringList{"startSound", "floating.show", "dismissCorrectionToast", "captureCurrentApp",
                           "clearCachedCursorContext", "captureFocusedElement", "setCorrectionContext",
                           "warnIfInputLevelLow"}));
    EXPECT_EQ(state().activeAppBundleID(), QStringLiteral("org.gnome.TextEditor"));
    // A step of zero seconds runs what is due now without moving the clock. The check for
    // corrections is counted separately from the ordered list, so its position among the calls is
    // not fixed.
    advance(0);
    EXPECT_EQ(m_peers.count(QStringLiteral("checkForCorrections")), 1);
    ASSERT_EQ(recorder().startedFiles.size(), 1);
    const QFileInfo file(recorder().startedFiles.first());
    EXPECT_EQ(file.absolutePath(), state().recordingsDirectory());
    // Compares the name with its own upper case: digits and dashes pass, a single lower-case
    // letter fails.
    EXPECT_EQ(file.completeBaseName(), file.completeBaseName().toUpper());
    EXPECT_EQ(file.suffix(), QStringLiteral("wav"));
}

TEST_F(TranscriptionStateTest, AStartWithoutAUsableModelNeverRecords) {
    struct Case {
        const char* name;
        std::function<void(DictationFixture&)> arrange;
    };
    // A local model chosen but its file missing (a fresh install) is no model either.
    const Case cases[] = {
        {"a stored choice that names no model (the machine's default is picked, without its file)",
         [](DictationFixture& f) { f.m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), "nothing"); }},
        {"local model without its file",
         [](DictationFixture& f) {
             f.m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), "ggml-large-v3-turbo-q5_0");
         }},
        {"System Speech without its language model package",
         [](DictationFixture& f) {
             f.m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), "apple-speech");
             f.m_systemSpeechInstalled = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new controller, as the model choice and the speech package are arranged
        // before it is built. Peers and notes are emptied too, since the counts below are per row.
        m_state.reset();
        m_peers = RecordingDictationPeers();
        m_shownNotes.clear();
        c.arrange(*this);
        QString destination;
        // Passing state() here builds the controller, after arrange() has written the row's
        // choice. The observer has to be in place before the trigger, as the navigation is posted
        // during it.
        m_center.addObserver(AppNotifications::navigateToDestination, &state(), [&destination](const Notification& n) {
            destination = AppNotifications::destination(n).value_or(QString());
        });
        trigger();
        EXPECT_TRUE(noteTitles().contains(QStringLiteral("No model downloaded \u2014 open AI Models to get started")));
        EXPECT_EQ(destination, QStringLiteral("AI Models"));
        // The start cue is expected even though nothing records: it plays before the model is
        // looked for, so a refused start is heard once and then explained by the note.
        EXPECT_EQ(m_peers.count(QStringLiteral("startSound")), 1);
        EXPECT_EQ(m_peers.count(QStringLiteral("activateApplication")), 1);
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
        EXPECT_FALSE(state().isMiniRecorderVisible());
        EXPECT_TRUE(recorder().startedFiles.isEmpty());
    }
}

TEST_F(TranscriptionStateTest, MicrophoneAccessDecidesTheStart) {
    struct Case {
        const char* name;
        MicrophonePermission permission;
        bool grant;
        QString problem;
        bool records;
        bool opensSettings;
        QString toast;  // empty: none
    };
    const QString required = QStringLiteral("Microphone access is required to record");
    const QString noMicrophone = QStringLiteral("Nothing records: no microphone found.");
    // The desktop's own explanation, when there is one, replaces the text of the toast but not the
    // title of the note, which stays the general one in each refused row. Settings open for an
    // access that is already denied; a refusal given at the prompt a moment ago does not open
    // them.
    const Case cases[] = {
        {"denied", MicrophonePermission::denied, false, {}, false, true, required},
        {"denied, the desktop says why", MicrophonePermission::denied, false, noMicrophone, false, true, noMicrophone},
        {"refused at the prompt", MicrophonePermission::notDetermined, false, {}, false, false, required},
        {"granted at the prompt", MicrophonePermission::notDetermined, true, {}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.reset();
        m_peers = RecordingDictationPeers();
        m_shownNotes.clear();
        m_peers.permission = c.permission;
        m_peers.grantOnRequest = c.grant;
        m_peers.problem = c.problem;
        // With this flag on, being granted access must also put the recorder in standby, which the
        // count of standby entries below looks for: one when the request was granted, none
        // otherwise.
        m_defaults.setBool(QStringLiteral("KeepMicReady"), true);
        // Each press says it again, on screen.
        for (int press = 1; press <= (c.records ? 1 : 2); ++press) {
            trigger();
            advance(0.1);
            if (!c.records) {
                // Asserted, not merely expected, because back() on an empty vector is undefined.
                // The size equals the press number, so the second press has to add a second toast
                // and may not be swallowed as a repeat.
                ASSERT_EQ(m_peers.toasts.size(), static_cast<std::size_t>(press));
                EXPECT_EQ(m_peers.toasts.back().message, c.toast);
                EXPECT_EQ(m_peers.toasts.back().type, NotificationType::error);
            }
        }
        EXPECT_EQ(!recorder().startedFiles.isEmpty(), c.records);
        EXPECT_EQ(noteTitles().contains(required), !c.records);
        if (c.records) {
            EXPECT_TRUE(m_peers.toasts.empty());
        }
        // Refused rows press twice, so a denied access opens the settings twice, once for each
        // press.
        EXPECT_EQ(m_peers.count(QStringLiteral("openMicrophoneSettings")), c.opensSettings ? 2 : 0);
        EXPECT_EQ(recorder().standbyEntries, c.grant ? 1 : 0);
        EXPECT_EQ(state().recordingState(), c.records ? RecordingState::recording : RecordingState::idle);
    }
}

TEST_F(TranscriptionStateTest, RecordingsShorterThanThreeTenthsOfASecondLeaveNothing) {
    struct Case {
        double seconds;
        bool keeps;
    };
    // The limit is inclusive on the keeping side: 0.29 s leaves neither entry nor file, exactly
    // 0.3 s stores an entry, even though the recognised text is empty in both rows.
    for (const Case c : {Case{0.29, false}, Case{0.3, true}}) {
        SCOPED_TRACE(c.seconds);
        m_state.reset();
        // Unsaved changes of the previous row are dropped first, then the stored entries are
        // removed and that removal is saved, so the count below starts from zero.
        m_context->rollback();
        for (Transcription* entry : entries()) {
            m_context->remove(entry);
        }
        ASSERT_TRUE(m_context->save().ok());
        dictate(QString(), c.seconds);
        const QString file = recorder().startedFiles.value(0);
        EXPECT_EQ(entries().size(), c.keeps ? 1U : 0U);
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
        EXPECT_FALSE(state().isMiniRecorderVisible());
        if (!c.keeps) {
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

TEST_F(TranscriptionStateTest, StandbyAudioCountsInTheDuration) {
    recorder().standby = true;
    engine().answers.push_back(TranscriptionResult(QStringLiteral("hello")));
    trigger();
    advance(1.0);
    // The duration at the stop; the pipeline later replaces it by the file's own length.
    double measured = -1;
    // Registered between the two triggers: the entry is announced at the stop, and its duration
    // has to be copied inside the callback, before the pipeline overwrites it.
    m_center.addObserver(AppNotifications::transcriptionCreated, nullptr, [&measured](const Notification& n) {
        measured = qobject_cast<Transcription*>(n.object.value<QObject*>())->duration();
    });
    trigger();
    // One second of clock time between the triggers plus the 0.75 s the fake recorder adds for
    // audio it already held in standby gives 1.75 s.
    EXPECT_NEAR(measured, 1.75, 0.01);
}

TEST_F(TranscriptionStateTest, ReleaseWhileTheMicrophoneStartsRecordsNothing) {
    // With the gate closed the start stays suspended inside the recorder, while the controller
    // already counts as recording. The second trigger therefore abandons a start that has not
    // returned yet.
    recorder().startGate.close();
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    const QString file = recorder().startedFiles.value(0);
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    EXPECT_FALSE(state().recordedFile());
    // Read after the release, so the one further stop expected below belongs to the suspended
    // start: on returning it finds itself abandoned, stops the recorder and deletes its file.
    const int stopsBefore = recorder().stops;
    recorder().startGate.open();
    settle();
    EXPECT_EQ(recorder().stops, stopsBefore + 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(entries().empty());
    // The next trigger starts afresh.
    trigger();
    // Shows that the abandoned start left nothing behind that would make the next press act as a
    // stop.
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
}

TEST_F(TranscriptionStateTest, AFailedRecorderStartNamesItsCause) {
    struct Case {
        Recorder::RecorderError error;
        const char* note;
    };
    // Built from the temporary directory and put in place of the %1 in the last row's text. The
    // other rows have no %1, so the replacement leaves them as they are.
    const QString folder = m_dir.filePath(QStringLiteral("app/Recordings"));
    const Case cases[] = {
        {Recorder::RecorderError::audioServiceStopped,
         "Linux's audio service stopped the microphone. Restart your computer to fix it."},
        {Recorder::RecorderError::couldNotStartRecording,
         "Recording failed to start: the microphone could not be started."},
        {Recorder::RecorderError::diskFull, "Recording failed to start: the disk is full."},
        {Recorder::RecorderError::recordingsFolderUnusable,
         "Recording failed to start: the Recordings folder (%1) cannot be written to."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        m_state.reset();
        m_shownNotes.clear();
        // Set on the recorder of the newly built controller, before the trigger that is to fail.
        // Setting it ahead of the reset above would risk arranging the failure on a recorder that
        // is no longer used.
        recorder().startFailure = c.error;
        trigger();
        EXPECT_EQ(noteTitles().value(0), QString::fromUtf8(c.note).replace(QStringLiteral("%1"), folder));
        // The hidden list counts here too: a failed start may leave neither an audio file nor a
        // line naming one as under way.
        EXPECT_TRUE(recordingsLeft().isEmpty());
        EXPECT_FALSE(state().recordedFile());
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
        EXPECT_FALSE(state().isMiniRecorderVisible());
    }
}

TEST_F(TranscriptionStateTest, WarmUpIsAskedAfterLaunchWakeAndHalfAnHourIdle) {
    dictate(QStringLiteral("one"));
    // The very first dictation counts as coming after idle, since no recognition precedes it.
    EXPECT_EQ(state().warmUpReasons, QStringList{"first recording after idle or wake"});

    // The idle time is taken at the stop, not at the press: 1799 s of waiting plus the 1 s spoken
    // by the next dictation make exactly 1800 s, which does not exceed the limit, so no second
    // reason is added.
    advance(1800 - 1.0);  // the stop of the last one was 1 s after its recognition ended
    dictate(QStringLiteral("two"));
    EXPECT_EQ(state().warmUpReasons.size(), 1) << "exactly 1800 s is not idle";

    // 1801 s is past the limit even before the second of speech is added, so this dictation asks
    // for a warm-up again and the list grows to two.
    advance(1801);
    dictate(QStringLiteral("three"));
    EXPECT_EQ(state().warmUpReasons.size(), 2);
}

TEST_F(TranscriptionStateTest, AWakeCountsAsIdleAndWarmsUpFiveSecondsLater) {
    // The named connection does not exist, so no real system signal can arrive and the wake below
    // happens when the case emits it.
    Workspace workspace(QDBusConnection(QStringLiteral("none")));
    // Handed over before dictate() builds the controller, which has to find the workspace in order
    // to hear its wake signal.
    m_workspace = &workspace;
    dictate(QStringLiteral("before the sleep"));
    // Drops the reason given by the first dictation, so that an empty list below means no warm-up
    // since the wake.
    state().warmUpReasons.clear();

    Q_EMIT workspace.didWake();
    EXPECT_TRUE(state().wokeSinceLastTranscription());
    // 4.9 s and then 0.1 s bracket the five-second delay: nothing just before it, the warm-up
    // exactly at it.
    advance(4.9);
    EXPECT_TRUE(state().warmUpReasons.isEmpty());
    advance(0.1);
    EXPECT_EQ(state().warmUpReasons, QStringList{"system wake"});

    // The next dictation is after idle, whatever the time, and recognition clears the mark.
    dictate(QStringLiteral("after the sleep"));
    // About five seconds have passed since the last recognition, far from the 1800 s limit, so it
    // is the wake mark and not the clock that brings this reason. Asserted because last() needs a
    // non-empty list.
    ASSERT_FALSE(state().warmUpReasons.isEmpty()) << "nothing warmed the model up for the dictation";
    EXPECT_EQ(state().warmUpReasons.last(), QStringLiteral("first recording after idle or wake"));
    EXPECT_FALSE(state().wokeSinceLastTranscription());
}

TEST_F(TranscriptionStateTest, CancelActsOnlyWhileRecordingOrTranscribing) {
    // Idle: nothing at all.
    state().handleToggleMiniRecorder();
    state().handleDismissMiniRecorder();
    settle();
    // The toggle and the dismissal above leave an idle controller that has already been used once.
    // Clearing the calls here makes the check for the cancel cue cover the idle cancel alone.
    m_peers.calls.clear();
    [](TranscriptionState& s) -> QCoro::Task<> { co_await s.cancelRecording(); }(state());
    settle();
    EXPECT_FALSE(m_peers.calls.contains(QStringLiteral("escSound")));

    // Recording: cue, stop, recorders hidden, no entry.
    trigger();
    const int stops = recorder().stops;
    [](TranscriptionState& s) -> QCoro::Task<> { co_await s.cancelRecording(); }(state());
    settle();
    EXPECT_EQ(m_peers.count(QStringLiteral("escSound")), 1);
    EXPECT_GT(recorder().stops, stops);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    // A cancel while recording has no pipeline that still needs to see the flag, so it is down
    // again at once. During recognition it stays up until the held pipeline returns, as the next
    // case shows.
    EXPECT_FALSE(state().shouldCancelRecording());
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(m_peers.calls.contains(QStringLiteral("floating.hide")));
}

TEST_F(TranscriptionStateTest, CancelDuringRecognitionDiscardsTheDictation) {
    engine().gate.close();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("never pasted")));
    trigger();
    advance(1);
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::transcribing);
    // The entry is stored at the stop, before any text exists, so the cancel has something to
    // remove.
    ASSERT_EQ(entries().size(), 1U);
    const QString wav = recorder().startedFiles.value(0);

    [](TranscriptionState& s) -> QCoro::Task<> { co_await s.cancelRecording(); }(state());
    settle();
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    // The state is idle for the user, yet the flag must stay raised: the suspended pipeline reads
    // it when it wakes. Lowering it here would let the discarded text be pasted.
    EXPECT_TRUE(state().shouldCancelRecording());

    engine().gate.open();
    advance(1);
    // Once the engine answers, the old pipeline has removed its entry, pasted nothing, left the
    // dictation out of the count and lowered the flag, so that a later dictation does not inherit
    // the cancel.
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(m_peers.pastes.empty());
    EXPECT_TRUE(m_peers.dictations.empty());
    EXPECT_FALSE(state().shouldCancelRecording());
}

// However a dictation is cancelled, its recording goes at once, and the next start takes nothing back
// from it; only a dictation cut off (here: the controller gone mid-recording, as in a kill) comes back
// as a failed entry holding what was said.
TEST_F(TranscriptionStateTest, ACancelledDictationLeavesNoRecordingForTheNextStart) {
    struct Case {
        const char* name;
        std::function<void(TranscriptionStateTest&)> act;
        bool cutOff;
    };
    const Case cases[] = {
        {"Escape while recording",
         [](TranscriptionStateTest& t) {
             t.trigger();
             t.advance(1);
             t.cancel();
         },
         false},
        {"Escape while the microphone starts",
         [](TranscriptionStateTest& t) {
             // The gate keeps the start suspended while the cancel runs. Opening it and settling
             // afterwards lets the start return, and it is then the start's task to leave no file
             // behind.
             t.recorder().startGate.close();
             t.trigger();
             t.cancel();
             t.recorder().startGate.open();
             t.settle();
         },
         false},
        {"Escape during recognition",
         [](TranscriptionStateTest& t) { t.cancelWhileRecognising(TranscriptionResult(QStringLiteral("never kept"))); },
         false},
        {"Escape during a recognition that then fails",
         [](TranscriptionStateTest& t) {
             t.cancelWhileRecognising(TranscriptionResult(TranscriptionError::transcriptionFailed));
         },
         false},
        {"a shortcut before the key was confirmed",
         [](TranscriptionStateTest& t) {
             t.state().beginQuietStart();
             t.advance(0.1);
             t.state().discardQuietStart();
             t.settle();
         },
         false},
        {"a shortcut while its quiet start still starts",
         [](TranscriptionStateTest& t) {
             t.recorder().startGate.close();
             t.state().beginQuietStart();
             // No time passes and nothing settles between beginning and discarding, so the discard
             // meets a recorder that is still starting. The file may go when the start returns,
             // after the gate opens.
             t.state().discardQuietStart();
             t.recorder().startGate.open();
             t.settle();
         },
         false},
        {"a shortcut after the key was confirmed",
         [](TranscriptionStateTest& t) {
             t.state().beginQuietStart();
             t.advance(0.25);
             t.state().announceQuietStart();
             t.advance(1);
             t.cancel();
         },
         false},
        {"cut off mid-recording",
         [](TranscriptionStateTest& t) {
             // Ends with the recording still running. The restart() further down destroys the
             // controller in that condition, which is what leaves the file and its line in the
             // list for the next launch.
             t.trigger();
             t.advance(1);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.reset();
        for (Transcription* entry : entries()) {
            m_context->remove(entry);
        }
        ASSERT_TRUE(m_context->save().ok());
        // The folder is asked of a controller, which is then dropped: the one built next makes the
        // folder again and starts with neither old files nor an old list.
        QDir(state().recordingsDirectory()).removeRecursively();
        m_state.reset();

        c.act(*this);
        const QString wav = recorder().startedFiles.value(0);
        // Without a recording that really began, the checks for an empty folder would pass and
        // prove nothing.
        ASSERT_FALSE(wav.isEmpty());
        if (!c.cutOff) {
            EXPECT_EQ(state().recordingState(), RecordingState::idle);
            EXPECT_TRUE(recordingsLeft().isEmpty()) << recordingsLeft().join(u',').toStdString();
            EXPECT_TRUE(entries().empty());
        }

        // Run for the cancelled rows as well, since a leftover file or list line might show up as
        // a failed entry only when the next launch looks through the folder.
        restart();
        if (!c.cutOff) {
            EXPECT_TRUE(entries().empty());
            EXPECT_TRUE(recordingsLeft().isEmpty()) << recordingsLeft().join(u',').toStdString();
            continue;
        }
        ASSERT_EQ(entries().size(), 1U);
        EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("failed"));
        EXPECT_EQ(path(entries()[0]->audioFileURL()), wav);
        EXPECT_EQ(recordingsLeft(), QStringList{QFileInfo(wav).fileName()}) << "and no longer listed as under way";
    }
}

// A press that may still be the user's own shortcut records at once but shows nothing: no cue, no panel,
// no badge, no hook that touches the desktop, no media pause. Announced, it becomes the usual dictation
// on the same recording; discarded, it leaves nothing, and no cancel cue plays.
TEST_F(TranscriptionStateTest, AQuietStartShowsNothingUntilItIsAnnounced) {
    engine().answers.push_back(TranscriptionResult(QStringLiteral("every word")));
    state().beginQuietStart();
    settle();
    ASSERT_EQ(recorder().startedFiles.size(), 1);
    // The recorder already writes a file while the controller still reports idle, so
    // hasQuietStart() is the one sign of a recording in progress. Code that asks recordingState()
    // alone will not see it.
    EXPECT_FALSE(recorder().announced);
    EXPECT_TRUE(m_peers.calls.isEmpty()) << m_peers.calls.join(u',').toStdString();
    EXPECT_TRUE(m_peers.iconImages.empty());
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    EXPECT_TRUE(state().hasQuietStart());

    advance(0.25);
    state().announceQuietStart();
    settle();
    EXPECT_TRUE(recorder().announced);
    // The announcement brings the same opening calls as a normal start, in the same order, but the
    // count of started files stays at one: the recording goes on and is not begun anew.
    EXPECT_EQ(m_peers.calls.mid(0, 3), (QStringList{"startSound", "floating.show", "dismissCorrectionToast"}));
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    EXPECT_EQ(recorder().startedFiles.size(), 1);
    double measured = -1;
    m_center.addObserver(AppNotifications::transcriptionCreated, nullptr, [&measured](const Notification& n) {
        measured = qobject_cast<Transcription*>(n.object.value<QObject*>())->duration();
    });
    advance(1);
    trigger();
    // 0.25 s before the announcement and 1 s after it make 1.25 s; measured from the announcement
    // it would be 1 s, and the first words would not be counted.
    EXPECT_NEAR(measured, 1.25, 0.01) << "measured from the press";
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("complete"));

    // Discarded: the recorder stops, nothing plays, and the file goes.
    m_peers.calls.clear();
    const int stops = recorder().stops;
    state().beginQuietStart();
    settle();
    // Index 1, as the same recorder already holds the file of the announced dictation at index 0.
    const QString dropped = recorder().startedFiles.value(1);
    state().discardQuietStart();
    settle();
    EXPECT_GT(recorder().stops, stops);
    // The filter matches each call with "Sound" in its name, so it covers the start cue and the
    // cancel cue together.
    EXPECT_TRUE(m_peers.calls.filter(QStringLiteral("Sound")).isEmpty()) << m_peers.calls.join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dropped));
    EXPECT_FALSE(state().hasQuietStart());
    EXPECT_EQ(entries().size(), 1U);
}

// Announced while its recorder is still starting, a quiet start goes on as any start in flight: a
// release meanwhile abandons it, and the start cleans up when it returns.
TEST_F(TranscriptionStateTest, AQuietStartAnnouncedWhileTheMicrophoneStartsFinishesAsAnyStart) {
    recorder().startGate.close();
    state().beginQuietStart();
    state().announceQuietStart();
    settle();
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    // The warning about a low input level needs a microphone that runs, so it waits for the start
    // to return, although the announcement has already set the state to recording.
    EXPECT_EQ(m_peers.count(QStringLiteral("warnIfInputLevelLow")), 0);
    recorder().startGate.open();
    settle();
    EXPECT_EQ(m_peers.count(QStringLiteral("warnIfInputLevelLow")), 1);
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    // Ends the first recording so that the second half starts from idle; its file is therefore the
    // second in the list, at index 1.
    cancel();

    recorder().startGate.close();
    state().beginQuietStart();
    state().announceQuietStart();
    settle();
    const QString file = recorder().startedFiles.value(1);
    trigger();  // let go while the microphone starts
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    recorder().startGate.open();
    settle();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(entries().empty());
}

// Escape during a slow recognition, then a new dictation: the old pipeline must neither paste its
// text nor stop or dismiss the new recording when it finally returns.
TEST_F(TranscriptionStateTest, ACancelledDictationNeverTouchesTheNextOne) {
    // The gate stays closed across the cancel and the next start, so two dictations overlap: the
    // old one waits in the engine while the new one records. The answers are used in the order
    // queued, so the cancelled words belong to the old one.
    engine().gate.close();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("cancelled words")));
    engine().answers.push_back(TranscriptionResult(QStringLiteral("fresh words")));
    trigger();
    advance(1);
    trigger();
    [](TranscriptionState& s) -> QCoro::Task<> { co_await s.cancelRecording(); }(state());
    settle();

    trigger();  // the new dictation starts while the old recognition still runs
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    // Taken once the new recording runs. If the old pipeline stopped the recorder on its return,
    // as a finishing dictation might, this count would change.
    const int stopsDuringNew = recorder().stops;

    // The old recognition returns while the new dictation records.
    engine().gate.open();
    settle();
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    EXPECT_TRUE(state().isMiniRecorderVisible());
    EXPECT_EQ(recorder().stops, stopsDuringNew);

    advance(1);
    trigger();
    // Moves past the 0.1 s the paste waits. A single paste and a single entry then show that the
    // old text was dropped and its entry removed, not just hidden.
    advance(1);
    ASSERT_EQ(m_peers.pastes.size(), 1U);
    EXPECT_EQ(m_peers.pastes[0].text, QStringLiteral("fresh words"));
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("complete"));
}

TEST_F(TranscriptionStateTest, ACompleteDictationIsStoredPostedPastedAndConverted) {
    m_peers.frontmostApp = DetectedApp{QStringLiteral("kate"), QStringLiteral("Kate"), {}, {}};
    int completed = 0;
    m_center.addObserver(AppNotifications::transcriptionCompleted, nullptr,
                         [&completed](const Notification&) { ++completed; });
    // Leading, trailing and doubled blanks and the line break are there for the word count: any
    // run of whitespace separates words once, so the text counts as three, a, b and c.
    dictate(QStringLiteral(" a  b\nc "), 2.0);

    ASSERT_EQ(entries().size(), 1U);
    Transcription* entry = entries()[0];
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_EQ(entry->transcriptionModelName(), QStringLiteral("System Speech"));
    // Two seconds passed on the clock, but the recording file holds one, and the pipeline replaces
    // the measured duration by that of the file.
    EXPECT_NEAR(entry->duration(), 1.0, 0.01) << "the file's own length";
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(m_peers.dictations.size(), 1U);
    EXPECT_EQ(m_peers.dictations[0].first, 3);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    // The app is already forgotten here, while the paste 0.1 s later still names Kate. The
    // pipeline therefore has to take the identifier along before it clears the state; reading it
    // when the paste is due would find nothing.
    EXPECT_FALSE(state().activeAppBundleID()) << "cleared by the end of the dictation";

    EXPECT_TRUE(m_peers.pastes.empty()) << "the paste waits 0.1 s";
    advance(0.1);
    ASSERT_EQ(m_peers.pastes.size(), 1U);
    EXPECT_EQ(m_peers.pastes[0].text, entry->text());
    EXPECT_EQ(m_peers.pastes[0].bundleID, QStringLiteral("kate"));
    EXPECT_TRUE(m_peers.calls.contains(QStringLiteral("activateFrontmost")));

    const QString wav = recorder().startedFiles.value(0);
    // The conversion does not finish with the fake clock, so the case polls for it, settling in
    // each round so that the result can reach the entry. The entry has to name the new file before
    // the WAV is looked for below.
    ASSERT_TRUE(eventually([&] {
        settle();
        return entry->audioFileURL().value_or(QString()).endsWith(QStringLiteral(".m4a"));
    }));
    EXPECT_TRUE(QFileInfo::exists(path(entry->audioFileURL())));
    EXPECT_FALSE(QFileInfo::exists(wav));
}

// The disk fills up under a dictation, at the save of its text or already at the save of its entry. The
// user is told once what failed and that the recording and its text are kept (and, where the full disk
// had already stopped the recording early, that too, in the same toast: a second would replace the
// first); the text is still typed and stays with its entry in memory; the recording stays, listed as under
// way until its entry is stored. Once there is room again the entry is stored with its text (by the next
// retry, or at the latest at quit), and its recording converted then.
TEST_F(TranscriptionStateTest, AFullDiskKeepsTheTextAndStoresItOnceThereIsRoom) {
    struct Case {
        const char* name;
        bool entryFails;
        bool storedAtQuit;
        bool recordingCut;
    };
    const Case cases[] = {
        {"the text does not fit", false, false, false},
        {"the entry does not fit", true, false, false},
        {"the text does not fit, and the app quits once there is room", false, true, false},
        {"the recording stopped early for the full disk, and its entry does not fit", true, false, true},
    };
    // 18 characters 1500 times make 27000, or 26999 once the last blank is trimmed: more than the
    // held store has room for, while the short pending entry still fits.
    const QString longText = QStringLiteral("many spoken words ").repeated(1500).trimmed();
    const QString journal = m_dir.filePath(QStringLiteral("app/Recordings/.recordings-in-progress"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.reset();
        m_peers = RecordingDictationPeers();
        for (Transcription* entry : entries()) {
            m_context->remove(entry);
        }
        ASSERT_TRUE(m_context->save().ok());
        // Builds the controller before the store is held at its size, so that its construction
        // does not already meet a full disk.
        state();
        SqliteDatabase& database = m_store->database();
        // Each new entry brings more than fits when the entry itself is not to fit.
        ASSERT_TRUE(holdStoreAtItsSize(database));
        if (c.entryFails) {
            // The table outlives its row, as only the trigger is dropped afterwards. The last row
            // uses it again, hence IF NOT EXISTS.
            ASSERT_TRUE(database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS padding(b BLOB)")));
            // A trigger runs as part of the insert that fires it, so when its 400000 bytes do not
            // fit, the insert of the entry fails with it. In the rows without it the entry is
            // stored and the later update with the long text fails.
            ASSERT_TRUE(
                database.execute(QStringLiteral("CREATE TRIGGER pad AFTER INSERT ON Transcription BEGIN "
                                                "INSERT INTO padding VALUES (zeroblob(400000)); END")));
        }

        recorder().fullDisk = c.recordingCut;
        dictate(longText);
        advance(1);

        // Kept, not lost: the warning's symbol, not the error's, unless the recording was cut short.
        const QString expected =
            QString::fromLatin1(c.recordingCut ? TranscriptionState::kRecordingCutAndEntryNotSavedText
                                               : TranscriptionState::kEntryNotSavedText);
        const NotificationType expectedType = c.recordingCut ? NotificationType::error : NotificationType::warning;
        // Text and type have to match together, and exactly once. With the check further down that
        // one toast was shown in all, this also covers the silent retries.
        const auto told = std::count_if(m_peers.toasts.begin(), m_peers.toasts.end(), [&](const auto& toast) {
            return toast.message == expected && toast.type == expectedType;
        });
        EXPECT_EQ(told, 1);
        if (c.recordingCut) {
            // The toast the user is left with says both: the recorder's words first, then what is kept.
            ASSERT_FALSE(m_peers.toasts.empty());
            const QString last = m_peers.toasts.back().message;
            EXPECT_TRUE(last.startsWith(QString::fromLatin1(Recorder::kDiskFullText))) << last.toStdString();
            EXPECT_TRUE(last.contains(QStringLiteral("keeps the dictation"))) << last.toStdString();
        }
        const QString wav = recorder().startedFiles.value(0);
        EXPECT_TRUE(QFileInfo::exists(wav)) << "kept as a WAV, which a later start takes back";
        // The paste does not depend on the save: the user gets the text even where neither entry
        // nor text could be stored. What was pasted then serves as the reference for what the
        // store must hold later.
        ASSERT_EQ(m_peers.pastes.size(), 1U);
        const QString recognized = m_peers.pastes[0].text;
        EXPECT_GT(recognized.size(), 20000);
        if (c.entryFails) {
            EXPECT_TRUE(entries().empty());
            // With no stored entry to name the recording, its line in the hidden list is all a
            // later launch could find it by, so the file name must be the list's whole content.
            QFile listed(journal);
            ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(listed.readAll()).trimmed(), QFileInfo(wav).fileName());
        } else {
            ASSERT_EQ(entries().size(), 1U);  // the stored pending entry, its text held in memory
            EXPECT_EQ(entries()[0]->text(), recognized);
        }

        advance(TranscriptionState::kUnsavedRetrySeconds);  // still no room: tried, and kept
        if (c.entryFails) {
            ASSERT_TRUE(database.execute(QStringLiteral("DROP TRIGGER pad")));
        }
        ASSERT_TRUE(liftStoreSizeLimit(database));
        // At quit there is no further wait, so the store is written by a direct call; otherwise
        // the next retry has to do it, one more interval after the one that failed.
        if (c.storedAtQuit) {
            state().storeUnsavedDictations();
        } else {
            advance(TranscriptionState::kUnsavedRetrySeconds);
        }
        // Reads the database file itself, since the entry in memory had the text all along and
        // would prove nothing. The queries name no entry and rely on there being one row, which
        // the clean-up at the top of the loop provides.
        SqliteProbe probe(m_dir.filePath(QStringLiteral("default.store")));
        EXPECT_EQ(probe.scalar(QStringLiteral("SELECT transcriptionStatus FROM Transcription")).toString(),
                  QStringLiteral("complete"));
        EXPECT_EQ(probe.scalar(QStringLiteral("SELECT text FROM Transcription")).toString(), recognized);
        EXPECT_FALSE(QFileInfo::exists(journal)) << "named by its stored entry now";
        EXPECT_EQ(m_peers.toasts.size(), 1U);
        // Stored now, its recording is converted as that of a dictation stored at once is, not left a WAV
        // until the next start.
        std::optional<QString> named;
        // Keeps the last name seen outside the lambda so that a timeout can report it. The entry
        // is fetched again in each round, and a count other than one is treated as not finished
        // yet.
        EXPECT_TRUE(eventually([&] {
            settle();
            const std::vector<Transcription*> stored = entries();
            named = stored.size() == 1 ? stored[0]->audioFileURL() : std::nullopt;
            return named.value_or(QString()).endsWith(QStringLiteral(".m4a"));
        })) << "the entry names "
            << named.value_or(QStringLiteral("no recording")).toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(named)));
        EXPECT_FALSE(QFileInfo::exists(wav));
    }
}

TEST_F(TranscriptionStateTest, EmptyRecognitionCompletesWithoutPasteOrPolish) {
    // Polish is switched on so that its absence below is due to the empty text and not to the
    // setting.
    m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
    int completed = 0;
    m_center.addObserver(AppNotifications::transcriptionCompleted, nullptr,
                         [&completed](const Notification&) { ++completed; });
    dictate(QString());
    advance(1);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_TRUE(entries()[0]->text().isEmpty());
    // What every view then reads as a dictation without words; the setup guide's try-it step learns of it
    // from the announcement.
    EXPECT_TRUE(hasNoWords(entries()[0]->transcriptionStatus(), entries()[0]->text()));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(m_peers.pastes.empty());
    EXPECT_FALSE(m_peers.calls.contains(QStringLiteral("polish")));
    // A dictation without words is still counted as one, with a word count of zero.
    ASSERT_EQ(m_peers.dictations.size(), 1U) << "the dictation was not counted";
    EXPECT_EQ(m_peers.dictations[0].first, 0);
}

// A dictation that comes to no words tells the views what its recording held before it is announced, so
// that they tell the right story from the start: speech the engine found no words in, against the zeros of
// a muted microphone, by the level the recorder takes for audio. One with words tells nothing.
TEST_F(TranscriptionStateTest, ADictationWithoutWordsTellsWhatItsRecordingHeld) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const auto decoded = AudioFiles::decodeToMono16k(jfk);
    ASSERT_TRUE(decoded.ok());
    std::vector<std::int16_t> speech;
    for (const float sample : decoded.value()) {
        // Clamping comes first because a decoded sample may lie beyond full scale, and a product
        // outside the 16-bit range would not survive the cast. After it the ends map to 32767 and
        // -32767, and 0.5 gives 16383.5, rounded to 16384.
        speech.push_back(static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F)));
    }
    struct Case {
        const char* name;
        std::vector<std::int16_t> recorded;  // empty: a second of zeros
        QString recognized;
        RecordingSound told;
    };
    // Rows one and three use the same audio and differ in the recognised text alone: with words
    // nothing is told, so the sound reads as unknown, although the recording is audible.
    const Case cases[] = {
        {"speech, no words", speech, QString(), RecordingSound::audible},
        {"a muted microphone", {}, QString(), RecordingSound::silent},
        {"speech with words", speech, QStringLiteral("And so, my fellow Americans"), RecordingSound::unknown},
    };
    std::optional<RecordingSound> atAnnouncement;
    m_center.addObserver(AppNotifications::transcriptionCompleted, nullptr, [&](const Notification& notification) {
        const auto* entry = qobject_cast<const Transcription*>(notification.object.value<QObject*>());
        // Without a recording to measure, only what the dictation told is known.
        atAnnouncement = RecordingSounds::shared().soundOf(entry->id(), std::nullopt);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so a dictation that is never announced fails the assertion instead
        // of passing on the previous row's value.
        atAnnouncement.reset();
        recorder().samples = c.recorded;
        dictate(c.recognized);
        ASSERT_TRUE(atAnnouncement.has_value()) << "announced";
        EXPECT_EQ(*atAnnouncement, c.told);
    }
}

// Sound with no speech in it (a fan, a hum) lifts the level, but the whisper engine's silence gate finds no
// speech and stops the pass: such a recording is one in which nothing was heard, as a muted microphone's.
TEST_F(TranscriptionStateTest, TheSilenceGateTellsARecordingWithoutSpeechAsSilent) {
    ASSERT_FIXTURE(model, "speech/for-tests-ggml-tiny.en.bin");
    const QString models = m_dir.filePath(QStringLiteral("app/WhisperModels"));
    ASSERT_TRUE(QDir().mkpath(models));
    ASSERT_TRUE(QFile::copy(model, models + QStringLiteral("/for-tests-ggml-tiny.en.bin")));
    // Model file, choice and engine options are all in place before state() is first called, since
    // the controller picks its model when it is built.
    m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("for-tests-ggml-tiny.en"));
    m_localOptions.context.resources = BundleResources({Fixtures::sileroFolder()});
    m_localOptions.defaults = &m_defaults;
    // A second of white noise about 30 dB below full scale: far above the level taken for audio.
    std::vector<std::int16_t> noise(16000);
    // A fixed seed makes the noise the same on each run, so the gate's verdict cannot vary with
    // the input.
    std::uint32_t seed = 1;
    for (std::int16_t& sample : noise) {
        // The unsigned product wraps at 32 bits, which is well defined and part of the generator.
        seed = seed * 1664525U + 1013904223U;
        // The upper 16 bits lie between 0 and 65535, so the remainder is never negative and the
        // sample falls between -900 and 899. The first step gives 15496, remainder 1096, sample
        // 196.
        sample = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) % 1800 - 900);
    }
    recorder().samples = noise;
    ASSERT_EQ(state().currentTranscriptionModel()->name(), QStringLiteral("for-tests-ggml-tiny.en"));

    // Triggers by hand instead of dictate(), which would queue an answer for the fake engine,
    // while here the real one has to decide.
    trigger();
    advance(1);
    trigger();
    // The model loads and the gate runs on the engine's worker, which a loaded machine slows a great deal
    // (half a minute seen); below the case's limit.
    ASSERT_TRUE(eventually(
        [&] {
            settle();
            return state().recordingState() == RecordingState::idle && entries().size() == 1 &&
                   entries()[0]->transcriptionStatus() == QStringLiteral("complete");
        },
        std::chrono::seconds(100)));
    const Transcription* entry = entries()[0];
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_EQ(RecordingSounds::shared().soundOf(entry->id(), std::nullopt), RecordingSound::silent);
    // The file alone, as after a restart, holds sound.
    EXPECT_EQ(RecordingLoudness::ofFile(path(entry->audioFileURL())), RecordingSound::audible);
}

TEST_F(TranscriptionStateTest, PolishRunsOnlyWhenEnabled) {
    m_peers.polishSuffix = QStringLiteral(" (polished)");
    dictate(QStringLiteral("plain words"));
    ASSERT_EQ(entries().size(), 1U) << "the dictation stored no entry";
    EXPECT_FALSE(entries()[0]->text().endsWith(QStringLiteral("(polished)")));
    m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
    // The same controller goes on after the switch was turned on, so the setting has to be read
    // for each dictation and not just at construction. The mode changed further down relies on the
    // same.
    dictate(QStringLiteral("plain words"));
    advance(1);
    bool polished = false;
    // Looks through all entries because both dictations are stored by now and nothing here depends
    // on their order.
    for (Transcription* entry : entries()) {
        polished = polished || entry->text().endsWith(QStringLiteral("(polished)"));
    }
    EXPECT_TRUE(polished);
    EXPECT_NEAR(m_peers.polishedSeconds, 1.0, 0.01);
    EXPECT_EQ(m_peers.polishedMode, LocalPolishMode::cleanup);

    m_defaults.setString(QStringLiteral("LocalPolishMode"), QStringLiteral("Email"));
    dictate(QStringLiteral("plain words"));
    advance(1);
    EXPECT_EQ(m_peers.polishedMode, LocalPolishMode::email);
}

// Escape or a dismissal while the rewrite runs: the request is cancelled, the entry keeps the text as it
// was before polish, and nothing is pasted.
TEST_F(TranscriptionStateTest, EscapeOrDismissalDuringPolishKeepsTheTextUnpasted) {
    const std::vector<std::pair<const char*, std::function<void(TranscriptionState&)>>> endings = {
        {"escape",
         [](TranscriptionState& s) {
             [](TranscriptionState& t) -> QCoro::Task<> { co_await t.cancelRecording(); }(s);
         }},
        {"dismissal", [](TranscriptionState& s) { s.handleDismissMiniRecorder(); }},
    };
    m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
    // The fake rewrite returns only when its request is cancelled, so the dictation rests in the
    // polish step until the row's ending acts. An ending that forgot to cancel would leave it
    // there.
    m_peers.holdPolishUntilCancelled = true;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        m_peers.pastes.clear();
        dictate(QStringLiteral("words to be polished"));
        advance(1);
        ASSERT_TRUE(m_peers.polishCancel);
        EXPECT_FALSE(m_peers.polishCancel->isCancelled());
        // Polishing has no state of its own; it counts as transcribing, which is why a cancel
        // still acts on it.
        EXPECT_EQ(state().recordingState(), RecordingState::transcribing);

        end(state());
        settle();
        advance(1);
        EXPECT_TRUE(m_peers.polishCancel->isCancelled());
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
        EXPECT_TRUE(m_peers.pastes.empty());
        // The pipeline has to lower the flag on this way out too, or the next row's dictation
        // would begin already cancelled.
        EXPECT_FALSE(state().shouldCancelRecording());
        ASSERT_FALSE(entries().empty()) << "the polished dictation stored no entry";
        Transcription* newest = entries().back();
        // On the second pass the store holds the entry of the first as well, with the same text.
        // The latest timestamp picks the right one whatever order entries() returns.
        for (Transcription* entry : entries()) {
            newest = entry->timestamp() > newest->timestamp() ? entry : newest;
        }
        EXPECT_EQ(newest->text(), QStringLiteral("words to be polished"));
        EXPECT_EQ(newest->transcriptionStatus(), QStringLiteral("complete"));
    }
}

TEST_F(TranscriptionStateTest, AFailedRecognitionMarksTheEntryAndShowsTheNote) {
    dictate(QString());
    // The first dictation's leftovers, answers, notes and entry, are removed so that the counts
    // below concern the failing one. The recorder keeps its list of files, which is why the last
    // of them is checked at the end.
    engine().answers.clear();
    m_shownNotes.clear();
    for (Transcription* entry : entries()) {
        m_context->remove(entry);
    }
    ASSERT_TRUE(m_context->save().ok());

    engine().answers.push_back(TranscriptionResult(TranscriptionError::transcriptionFailed));
    trigger();
    advance(1);
    trigger();
    advance(1);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("failed"));
    // The entry gets the description followed by the suggestion, while the note shows its short
    // title alone.
    EXPECT_EQ(entries()[0]->text(), QStringLiteral("Transcription Failed: Failed to transcribe the audio. Check the "
                                                   "default model and try again."));
    ASSERT_EQ(noteTitles(), QStringList{QStringLiteral("Transcription failed")});
    EXPECT_EQ(m_shownNotes[0].type, NotificationType::error);
    EXPECT_TRUE(m_peers.pastes.empty());
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    ASSERT_FALSE(recorder().startedFiles.isEmpty()) << "no recording was started";
    EXPECT_TRUE(QFileInfo::exists(recorder().startedFiles.last())) << "a failed entry keeps its WAV for a retry";
}

// An entry whose audio cannot be found fails, and the recorders go too: left shown, they would turn
// every later trigger into a cancel and no dictation could start again.
TEST_F(TranscriptionStateTest, AnEntryWithoutUsableAudioFailsAndDismissesTheRecorders) {
    trigger();
    // Stops the recorder behind the controller's back, which leaves the recorders on screen and
    // the controller still recording, as if a stop had got this far.
    recorder().stopRecording();
    ASSERT_TRUE(state().isMiniRecorderVisible());
    // Inserted by hand with no audio URL, the one thing the pipeline cannot do without. It is
    // pending, like an entry fresh from a stop.
    auto* entry = m_context->insert(
        std::make_unique<Transcription>(QString(), 1.0, std::nullopt, TranscriptionStatus::pending, m_clock));
    ASSERT_TRUE(m_context->save().ok());
    m_shownNotes.clear();
    [](ObservedState& s, Transcription* e) -> QCoro::Task<> { co_await s.runPipeline(e); }(state(), entry);
    settle();
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("failed"));
    EXPECT_EQ(entry->text(), QStringLiteral("Transcription Failed: Invalid audio file URL"));
    // This failure is written into the entry but brings up no note, unlike a recognition that
    // fails.
    EXPECT_TRUE(m_shownNotes.empty());
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::recording) << "the next trigger starts a dictation";
}

// An engine that says what went wrong in its own words is quoted; the shared suggestion belongs to the
// shared description only.
TEST_F(TranscriptionStateTest, AnEnginesOwnWordsReachTheEntryWithoutTheSharedSuggestion) {
    const QString words = QStringLiteral("The selected language is not supported.");
    // Uses the same error code as the case with the shared wording, so the difference in the
    // stored text comes from the engine's message alone. The note's title is the same for both.
    engine().answers.push_back(
        TranscriptionResult(TranscriptionFailure(TranscriptionError::transcriptionFailed, words)));
    trigger();
    advance(1);
    trigger();
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->text(), QStringLiteral("Transcription Failed: ") + words);
    EXPECT_EQ(noteTitles(), QStringList{QStringLiteral("Transcription failed")});
}

TEST_F(TranscriptionStateTest, TheGuardsVerdictsShowTheirToasts) {
    struct Case {
        const char* name;
        Decision verdict;
        bool systemSpeechThere;
        const char* toast;  // "" for none
        NotificationType type;
    };
    // Seconds are cut off, not rounded: 14.7 is shown as 14s and 20.2 as 20s. A switch with no
    // System Speech to go to shows nothing, and neither does a first strike.
    const Case cases[] = {
        {"switch", Decision::switchToAppleSpeech(14.7), true,
         "Switched to System Speech \u2014 Whisper took 14s. Switch back anytime in Models.", NotificationType::info},
        {"switch with nothing to switch to", Decision::switchToAppleSpeech(14.7), false, "", NotificationType::info},
        {"slow", Decision::slowWithoutFallback(20.2), true,
         "Transcription took 20s \u2014 your computer may be low on free memory", NotificationType::warning},
        {"first strike", Decision::strikeRecorded(9.0, 1), true, "", NotificationType::info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_peers.toasts.clear();
        m_guard.verdict = c.verdict;
        m_guard.systemSpeech.reset();
        // The model to fall back on is whatever comes first in the list; the guard is a fake, so
        // it matters here just whether there is one.
        if (c.systemSpeechThere) {
            m_guard.systemSpeech = state().allAvailableModels().first();
        }
        dictate(QStringLiteral("words"));
        if (*c.toast == '\0') {
            EXPECT_TRUE(m_peers.toasts.empty());
            continue;
        }
        ASSERT_EQ(m_peers.toasts.size(), 1U);
        EXPECT_EQ(m_peers.toasts[0].message, QString::fromUtf8(c.toast));
        EXPECT_EQ(m_peers.toasts[0].type, c.type);
        EXPECT_EQ(m_peers.toasts[0].seconds, 6.0);
    }
    // Two rows ask for a switch, but the one without a fallback must not carry it out, so a single
    // switch is recorded over the whole table.
    EXPECT_EQ(m_guard.switchedFrom.size(), 1);
}

TEST_F(TranscriptionStateTest, TheBadgeFollowsRecordingOnly) {
    trigger();
    ASSERT_EQ(m_peers.iconImages.size(), 1U);
    const QImage badged = m_peers.iconImages[0];
    EXPECT_EQ(badged.size(), QSize(128, 128));
    // The disc's centre (x 108, y 108 from the top) is red; the opposite corner keeps the icon.
    EXPECT_EQ(badged.pixelColor(100, 120).red(), 255);
    EXPECT_EQ(badged.pixelColor(10, 10), QColor(Qt::blue));
    state().updateDockIcon(true);
    EXPECT_EQ(m_peers.iconImages.size(), 1U) << "a repeated value draws nothing";
    // Holds the dictation in recognition, so that the badge is seen to go when recording ends and
    // not when the whole dictation does.
    engine().gate.close();
    advance(1);
    trigger();
    EXPECT_EQ(state().recordingState(), RecordingState::transcribing);
    ASSERT_EQ(m_peers.iconImages.size(), 2U);
    // A null image is how the badge is taken off: the peer is handed no picture instead of a
    // redrawn plain icon.
    EXPECT_TRUE(m_peers.iconImages[1].isNull());
    engine().gate.open();
    settle();
}

TEST_F(TranscriptionStateTest, PanelsFollowTheFlagsAndAreMadeOnce) {
    trigger();
    state().handleDismissMiniRecorder();
    settle();
    trigger();
    EXPECT_EQ(m_peers.floatingMade, 1);
    EXPECT_EQ(m_peers.notchMade, 0);
    // Shown twice but made once: the panel is kept across the dismissal and used again, so it must
    // not be destroyed when hidden.
    EXPECT_EQ(m_peers.count(QStringLiteral("floating.show")), 2);

    // Two dismissals in a row: the second stops and hides nothing more.
    state().handleDismissMiniRecorder();
    settle();
    const int stops = recorder().stops;
    const int hides = m_peers.count(QStringLiteral("floating.hide"));
    // Collects each state change of the second dismissal. It still passes through busy to idle
    // even though it stops and hides nothing, so listeners see both signals.
    std::vector<RecordingState> seen;
    QObject::connect(&state(), &TranscriptionState::recordingStateChanged,
                     [&] { seen.push_back(state().recordingState()); });
    state().handleDismissMiniRecorder();
    settle();
    EXPECT_EQ(recorder().stops, stops);
    EXPECT_EQ(m_peers.count(QStringLiteral("floating.hide")), hides);
    EXPECT_EQ(seen, (std::vector<RecordingState>{RecordingState::busy, RecordingState::idle}));
}

// --- Retry.

class RetryTest : public TranscriptionStateTest {
protected:
    // The entry of a whole dictation; null when it stored none.
    Transcription* storedEntry() {
        dictate(QStringLiteral("first text"));
        // Lets the delayed paste of this first dictation go out here, so that it cannot be
        // mistaken for the paste of a retry.
        advance(1);
        const std::vector<Transcription*> stored = entries();
        return stored.empty() ? nullptr : stored.front();
    }
};

TEST_F(RetryTest, RefusalsLeaveTheEntryAlone) {
    Transcription* entry = storedEntry();
    ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
    const QString text = entry->text();

    trigger();  // recording now
    m_shownNotes.clear();
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), entry);
    // Read with no settle() in between: the refusal has to come before the coroutine first waits
    // for anything.
    ASSERT_EQ(noteTitles(), QStringList{QStringLiteral("Cannot retry while recording or transcribing")});
    EXPECT_EQ(m_shownNotes[0].type, NotificationType::warning);
    state().handleDismissMiniRecorder();
    settle();

    // Removes whatever file the entry names at this moment, WAV or converted.
    QFile::remove(path(entry->audioFileURL()));
    m_shownNotes.clear();
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), entry);
    EXPECT_EQ(noteTitles(), QStringList{QStringLiteral("Audio file no longer available")});
    // A refused retry must not touch the entry: its earlier text and its complete status stay,
    // although its recording is gone.
    EXPECT_EQ(entry->text(), text);
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
}

TEST_F(RetryTest, ASuccessfulRetryOverwritesAndPastesWithoutAnApp) {
    Transcription* entry = storedEntry();
    ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
    m_peers.calls.clear();
    m_peers.pastes.clear();
    m_shownNotes.clear();
    // Polish is switched on with a visible suffix to show that a retry leaves it out: the stored
    // text below has no suffix, and the peer is not asked.
    m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);
    m_peers.polishSuffix = QStringLiteral(" (polished)");
    engine().answers.push_back(TranscriptionResult(QStringLiteral("second text")));
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), entry);
    settle();
    EXPECT_EQ(entry->text(), QStringLiteral("second text"));
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_EQ(noteTitles(), QStringList{QStringLiteral("Retry successful")});
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_TRUE(m_peers.pastes.empty());
    // A retry's paste waits at most 0.05 s, shorter than the 0.1 s after a dictation. It names no
    // app and brings none to the front, so the text goes wherever the focus is.
    advance(0.05);
    ASSERT_EQ(m_peers.pastes.size(), 1U);
    EXPECT_FALSE(m_peers.pastes[0].bundleID);
    EXPECT_FALSE(m_peers.calls.contains(QStringLiteral("activateFrontmost")));
    EXPECT_FALSE(m_peers.calls.contains(QStringLiteral("polish")));
}

// A retry whose result cannot be stored must not say it succeeded.
TEST_F(RetryTest, AnUnsavedRetryIsNeverReportedAsSuccessful) {
    Transcription* entry = storedEntry();
    ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
    SqliteProbe probe(m_dir.filePath(QStringLiteral("default.store")));
    // Refuses just the update that carries the new text, so other writes to the entry during the
    // retry still go through. The abort undoes that one statement and reaches the controller as a
    // failed save.
    ASSERT_TRUE(probe.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Transcription WHEN NEW.text = 'second text' "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    m_shownNotes.clear();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("second text")));
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), entry);
    settle();
    EXPECT_FALSE(noteTitles().contains(QStringLiteral("Retry successful")));
    // Exactly one note, and only its beginning is compared, as the rest is the store's own account
    // of the error.
    ASSERT_EQ(noteTitles().size(), 1);
    EXPECT_TRUE(noteTitles()[0].startsWith(QStringLiteral("Retry failed: "))) << noteTitles()[0].toStdString();
    EXPECT_EQ(m_shownNotes[0].type, NotificationType::error);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
}

TEST_F(RetryTest, AFailedRetryRecordsTheDescriptionOnly) {
    Transcription* entry = storedEntry();
    ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
    m_shownNotes.clear();
    engine().answers.push_back(TranscriptionResult(TranscriptionError::transcriptionFailed));
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), entry);
    settle();
    // Unlike a failed dictation, a failed retry leaves out the advice to check the default model.
    // It also replaces the earlier good text, so the entry no longer holds what the first
    // dictation recognised.
    EXPECT_EQ(entry->text(), QStringLiteral("Transcription Failed: Failed to transcribe the audio."));
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("failed"));
    EXPECT_EQ(noteTitles(), QStringList{QStringLiteral("Retry failed: Failed to transcribe the audio.")});
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
}

}  // namespace
