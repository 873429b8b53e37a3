#include "DictationFixture.h"

#include "controller/RecordingJournal.h"
#include "core/AppNotifications.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "support/FakeGlobalInput.h"

#include <QDir>
#include <QFileInfo>

// The recording key on the real controller: the hotkey manager with input the test drives, the
// controller over a real store and real files. What a press of Right Control shows, plays, records and
// keeps, whether it turns out to be the key or the user's own Ctrl+C.

namespace {

using namespace std::chrono_literals;

class RecordingKeyDictationTest : public DictationFixture {
protected:
    ~RecordingKeyDictationTest() override { m_hotkeys.reset(); }

    // The controller and the manager as the application makes them, with the triggers live.
    void startApp() {
        state();
        m_hotkeys = std::make_unique<HotkeyManager>(state(), HotkeyManager::Services{
                                                                 .clock = m_clock,
                                                                 .defaults = m_defaults,
                                                                 .notifications = m_center,
                                                                 .notes = m_notes,
                                                                 .shortcuts = m_shortcuts,
                                                                 .input = m_input,
                                                                 .sessionLock = nullptr,
                                                                 .workspace = nullptr,
                                                                 .pasteLastTranscription = {},
                                                                 .retryLastTranscription = {},
                                                                 .showMainWindow = {},
                                                                 .readSelection = {},
                                                             });
        m_clock.advance(HotkeyManager::kSetupDelay);
        m_center.addObserver(AppNotifications::navigateToDestination, nullptr,
                             [this](const Notification&) { ++m_navigations; });
    }
    // A new run of the app with nothing noted yet, for the next case of a table.
    void freshStart() {
        m_hotkeys.reset();
        m_state.reset();
        m_peers = RecordingDictationPeers();
        m_shownNotes.clear();
        m_navigations = 0;
        m_time.reset();
    }
    // Quits and starts again: the launch reset runs over what the last run left.
    void restart() {
        m_hotkeys.reset();
        m_state.reset();
        advance(60);
        [](TranscriptionState& s) -> QCoro::Task<> { co_await s.resetOnLaunch(); }(state());
        settle();
    }

    // Right Control at `time` seconds, the clock brought to that moment first.
    void rightControl(bool down, double time) {
        passTo(time);
        m_input.key(GlobalKey::rightControl, down, time);
        settle();
    }
    // Another key (C of Ctrl+C) goes down at `time`.
    void otherKey(double time) {
        passTo(time);
        m_input.otherPress(time);
        settle();
    }
    void passTo(double time) {
        if (m_time && time > *m_time) {
            advance(time - *m_time);
        }
        m_time = time;
    }

    QStringList recordingsLeft() const {
        return QDir(m_dir.filePath(QStringLiteral("app/Recordings")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What the user would see or hear of a dictation.
    QStringList noticed() const {
        QStringList seen;
        for (const QString& call : m_peers.calls) {
            if (call.endsWith(QStringLiteral("Sound")) || call.endsWith(QStringLiteral(".show")) ||
                call == QStringLiteral("activateApplication") || call == QStringLiteral("openMicrophoneSettings") ||
                call == QStringLiteral("dismissCorrectionToast")) {
                seen << call;
            }
        }
        return seen;
    }

    FakeGlobalInput m_input;
    GlobalShortcuts m_shortcuts{m_defaults, &m_input};
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::optional<double> m_time;
    int m_navigations = 0;
};

// Ctrl+C typed with Right Control before the key was confirmed leaves nothing seen, heard or kept: no
// cue, no panel, no badge, no note, no media paused (the recording was never announced), no file and no
// entry, now or after a restart. Typed after it, the dictation is cancelled: its cues and panels showed,
// but nothing is kept either.
TEST_F(RecordingKeyDictationTest, AShortcutTypedWithTheKeyLeavesNoTrace) {
    struct Case {
        const char* name;
        double chordAfter;
        QStringList noticed;
    };
    const Case cases[] = {
        {"Ctrl+C 80 ms after the press", 0.08, {}},
        {"Ctrl+C a second after the press", 1.0, {"startSound", "floating.show", "dismissCorrectionToast", "escSound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        startApp();

        rightControl(true, 1.0);
        ASSERT_EQ(recorder().startedFiles.size(), 1) << "the recording starts with the press";
        otherKey(1.0 + c.chordAfter);
        rightControl(false, 1.0 + c.chordAfter + 0.1);
        advance(2);

        EXPECT_EQ(noticed(), c.noticed);
        EXPECT_EQ(m_peers.iconImages.size(), c.noticed.isEmpty() ? 0U : 2U) << "the badge came and went";
        EXPECT_TRUE(m_peers.toasts.empty());
        EXPECT_TRUE(m_shownNotes.empty()) << noteTitles().join(u',').toStdString();
        EXPECT_EQ(m_navigations, 0);
        EXPECT_EQ(recorder().announced, !c.noticed.isEmpty());
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
        EXPECT_FALSE(state().isMiniRecorderVisible());
        EXPECT_TRUE(recordingsLeft().isEmpty()) << recordingsLeft().join(u',').toStdString();
        EXPECT_TRUE(entries().empty());

        restart();
        EXPECT_TRUE(entries().empty());
        EXPECT_TRUE(recordingsLeft().isEmpty());
    }
}

// A hold records from the press, not from the moment the dictation shows: the words spoken while the key
// waited to be confirmed are in the recording and its length.
TEST_F(RecordingKeyDictationTest, AHoldRecordsFromThePressOn) {
    startApp();
    double measured = -1;
    m_center.addObserver(AppNotifications::transcriptionCreated, nullptr, [&measured](const Notification& n) {
        measured = qobject_cast<Transcription*>(n.object.value<QObject*>())->duration();
    });
    engine().answers.push_back(TranscriptionResult(QStringLiteral("every word")));
    rightControl(true, 1.0);
    EXPECT_FALSE(recorder().announced);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    passTo(1.0 + std::chrono::duration<double>(HotkeyManager::kChordConfirmation).count());
    settle();
    EXPECT_TRUE(recorder().announced);
    EXPECT_EQ(state().recordingState(), RecordingState::recording);
    ASSERT_EQ(recorder().startedFiles.size(), 1) << "the same recording goes on";
    rightControl(false, 3.0);
    advance(1);
    EXPECT_NEAR(measured, 2.0, 0.01);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0]->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_EQ(QFileInfo(recorder().startedFiles[0]).completeBaseName(),
              QFileInfo(QUrl(entries()[0]->audioFileURL().value_or(QString())).toLocalFile()).completeBaseName());
}

// With no model to run or no microphone, a hold says so once: not at the press (it may be a shortcut),
// not again at the release. A shortcut typed with the key says nothing at all.
TEST_F(RecordingKeyDictationTest, ARefusalIsShownOncePerHoldAndNeverForAShortcut) {
    struct Case {
        const char* name;
        std::function<void(RecordingKeyDictationTest&)> arrange;
        std::optional<double> chordAfter;
        int notes;
        int navigations;
        int toasts;
        int settingsOpened;
    };
    const Case cases[] = {
        {"no model, held", [](RecordingKeyDictationTest& t) { t.m_systemSpeechInstalled = false; }, std::nullopt, 1, 1,
         0, 0},
        {"no model, Ctrl+C", [](RecordingKeyDictationTest& t) { t.m_systemSpeechInstalled = false; }, 0.08, 0, 0, 0, 0},
        {"no microphone, held",
         [](RecordingKeyDictationTest& t) { t.m_peers.permission = MicrophonePermission::denied; }, std::nullopt, 1, 0,
         1, 1},
        {"no microphone, Ctrl+C",
         [](RecordingKeyDictationTest& t) { t.m_peers.permission = MicrophonePermission::denied; }, 0.08, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        m_systemSpeechInstalled = true;
        c.arrange(*this);
        startApp();

        rightControl(true, 1.0);
        EXPECT_TRUE(m_shownNotes.empty()) << "nothing at the press";
        if (c.chordAfter) {
            otherKey(1.0 + *c.chordAfter);
        }
        rightControl(false, 2.0);
        advance(2);
        EXPECT_EQ(static_cast<int>(m_shownNotes.size()), c.notes) << noteTitles().join(u',').toStdString();
        EXPECT_EQ(m_navigations, c.navigations);
        EXPECT_EQ(static_cast<int>(m_peers.toasts.size()), c.toasts);
        EXPECT_EQ(m_peers.count(QStringLiteral("openMicrophoneSettings")), c.settingsOpened);
        EXPECT_EQ(m_peers.count(QStringLiteral("startSound")), c.notes);
        EXPECT_TRUE(recorder().startedFiles.isEmpty());
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
    }
}

// The recording ends by itself while the key is held (a full disk ends it the way the recorder does,
// by the toggle notification); letting go then starts no new recording.
TEST_F(RecordingKeyDictationTest, AReleaseAfterTheRecordingEndedByItselfStartsNothing) {
    startApp();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("what fitted on the disk")));
    rightControl(true, 1.0);
    passTo(2.0);
    m_center.post(AppNotifications::toggleMiniRecorder);
    settle();
    advance(1);
    ASSERT_EQ(entries().size(), 1U);
    ASSERT_FALSE(state().isMiniRecorderVisible());

    rightControl(false, 5.0);
    advance(2);
    EXPECT_EQ(recorder().startedFiles.size(), 1);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    EXPECT_EQ(m_peers.count(QStringLiteral("startSound")), 1);
}

}  // namespace
