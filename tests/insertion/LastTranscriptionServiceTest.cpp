#include "insertion/LastTranscriptionService.h"

#include "../controller/DictationFixture.h"
#include "cleanup/CorrectionTracker.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/store/SqliteDatabase.h"
#include "support/Eventually.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/FakeKeySynthesizer.h"
#include "support/FakePasteboard.h"
#include "support/QtPrinters.h"
#include "support/StoreSizeLimit.h"

#include <QFile>
#include <QUrl>

// The newest entry pasted again or recognised again, on a real store with the controller of the
// dictation tests; the paste itself types through a fake keyboard.

namespace {

class LastTranscriptionServiceTest : public DictationFixture {
protected:
    LastTranscriptionServiceTest()
        : profiles(m_defaults, workspace, m_clock),
          tracker({accessibility, workspace, m_clock, [] { return true; }, &presenter}) {
        m_defaults.registerDefaults({{QStringLiteral("AppendTrailingSpace"), false}});
        CursorPaster::install(
            {&keys, &pasteboard, &accessibility, &workspace, &profiles, &m_defaults, &m_clock, &m_notes, &tracker});
        NotificationManager::shared().dismiss();
    }
    // The paste tracks what it typed a moment later, with the tracker below.
    ~LastTranscriptionServiceTest() override { finishPendingWork(); }

    // An entry with the given age; its audio is a file that exists unless told otherwise.
    Transcription* addEntry(const QString& text, int secondsAgo, bool withAudio = true,
                            TranscriptionStatus status = TranscriptionStatus::complete) {
        const QString file = m_dir.filePath(QStringLiteral("audio-%1.wav").arg(m_entries++));
        if (withAudio) {
            QFile audio(file);
            audio.open(QIODevice::WriteOnly);
            audio.write(QByteArray(64, '\0'));
        }
        auto* entry = m_context->insert(
            std::make_unique<Transcription>(text, 1.0, QUrl::fromLocalFile(file).toString(), status, m_clock));
        entry->setTimestamp(m_clock.wallNow().addSecs(-secondsAgo));
        EXPECT_TRUE(m_context->save());
        return entry;
    }

    std::optional<QString> note() const { return NotificationManager::shared().currentTitle(); }

    FakeApplicationWorkspace workspace;
    FakeKeySynthesizer keys;
    FakePasteboard pasteboard;
    FakeAccessibility accessibility;
    FakeCorrectionPresenter presenter;
    AppProfileManager profiles;
    CorrectionTracker tracker;
    int m_entries = 0;
};

TEST_F(LastTranscriptionServiceTest, AnEmptyHistoryHasNothingToPasteOrRetry) {
    LastTranscriptionService::pasteLastTranscription(*m_context);
    EXPECT_EQ(note(), QStringLiteral("No transcription available"));
    EXPECT_EQ(NotificationManager::shared().currentType(), NotificationType::error);
    m_defaults.remove(QStringLiteral("SelectedTranscriptionModel"));
    LastTranscriptionService::retryLastTranscription(*m_context, state());
    EXPECT_EQ(note(), QStringLiteral("Cannot retry: Audio file not found"));  // the file before the model
}

TEST_F(LastTranscriptionServiceTest, ThePasteTakesTheNewestTextAsItWasAsked) {
    addEntry(QStringLiteral("older"), 60);
    Transcription* newest =
        addEntry(QStringLiteral("Transcription Failed: no speech"), 5, false, TranscriptionStatus::failed);
    addEntry(QStringLiteral("oldest"), 600);
    EXPECT_EQ(LastTranscriptionService::getLastTranscription(*m_context), newest);

    LastTranscriptionService::pasteLastTranscription(*m_context);
    newest->setText(QStringLiteral("changed meanwhile"));
    EXPECT_TRUE(keys.typed.isEmpty());  // 150 ms later
    ASSERT_TRUE(eventually([&] { return !keys.typed.isEmpty(); }));
    // Failed entries are pasted as stored; no application's settings apply.
    EXPECT_EQ(keys.typed, QStringList{QStringLiteral("Transcription Failed: no speech")});
}

// The disk is full at the dictation's very first save, so the store never has its entry, only the older
// one: pasting the last transcription again pastes this dictation, which waits in memory for room.
TEST_F(LastTranscriptionServiceTest, ADictationTheStoreNeverTookIsTheOnePastedAgain) {
    addEntry(QStringLiteral("Buy oat milk."), 60);
    SqliteDatabase& database = m_store->database();
    // The padding's table takes a page of its own: made before the store is held at its size.
    ASSERT_TRUE(database.execute(QStringLiteral("CREATE TABLE padding(b BLOB)")));
    ASSERT_TRUE(database.execute(QStringLiteral(
        "CREATE TRIGGER pad AFTER INSERT ON Transcription BEGIN INSERT INTO padding VALUES (zeroblob(400000)); END")));
    ASSERT_TRUE(holdStoreAtItsSize(database));
    engine().answers.push_back(TranscriptionResult(QStringLiteral("call the garage about the brakes")));
    trigger();
    advance(1);
    trigger();
    advance(1);
    ASSERT_EQ(entries().size(), 1U) << "the store has the older entry only";

    const Transcription* newest = LastTranscriptionService::getLastTranscription(*m_context);
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(newest->isNotSavedYet());
    EXPECT_TRUE(newest->text().contains(QStringLiteral("garage")));
    LastTranscriptionService::pasteLastTranscription(*m_context);
    ASSERT_TRUE(eventually([&] { return !keys.typed.isEmpty(); }));
    EXPECT_EQ(keys.typed, QStringList{newest->text()});
}

TEST_F(LastTranscriptionServiceTest, ARetryNeedsTheNewestEntrysAudioFile) {
    addEntry(QStringLiteral("older with audio"), 60);
    addEntry(QStringLiteral("first text"), 1, false);
    LastTranscriptionService::retryLastTranscription(*m_context, state());
    EXPECT_EQ(note(), QStringLiteral("Cannot retry: Audio file not found"));
    EXPECT_TRUE(engine().heardFiles.isEmpty());

    Transcription* entry = addEntry(QStringLiteral("second"), 0);
    engine().answers.push_back(TranscriptionResult(QStringLiteral("recognised again")));
    LastTranscriptionService::retryLastTranscription(*m_context, state());
    settle();
    EXPECT_EQ(entry->text(), QStringLiteral("recognised again"));
    advance(TranscriptionState::kRetryPasteDelaySeconds);
    ASSERT_EQ(m_peers.pastes.size(), 1U);
    EXPECT_EQ(m_peers.pastes[0].text, QStringLiteral("recognised again"));
    EXPECT_FALSE(m_peers.pastes[0].bundleID);
}

}  // namespace
