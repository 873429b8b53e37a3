// A dictation that came to no words is stored complete with no text. Every place that shows it tells the
// same story in the same words, chosen by what its recording held: "Nothing was heard" and the microphone to
// check only for a silent recording; for one with sound, or one nothing is known of, that no words were
// recognized and what to try. The places: the setup guide's try-it step (where such a dictation leaves the
// editor as empty as none at all), the tray's newest entry, the Dashboard's, and its History row and detail.
// Entries with words, still being transcribed or failed keep their own words and never read as either.
#include "../../audio/SoundTestFiles.h"
#include "FakeOnboardingProbes.h"
#include "OnboardingWizardFixture.h"
#include "audio/RecordingSounds.h"
#include "core/AppNotifications.h"
#include "core/NoWordsStory.h"
#include "core/RecordingState.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/audio/AudioFiles.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "support/QtPrinters.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/ClampedText.h"
#include "ui/dashboard/LastTranscriptionCard.h"
#include "ui/history/HistoryGrouping.h"
#include "ui/history/MetadataCard.h"
#include "ui/history/SelectableTextView.h"
#include "ui/history/StatusBadge.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/history/TranscriptionRowDelegate.h"
#include "ui/history/TranscriptionSummary.h"
#include "ui/main/LastTranscriptionPreview.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/settings/PlainTextButton.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

const QString kNothingHeardText = NoWordsStory::of(RecordingSound::silent).text();
const QString kNoWordsText = NoWordsStory::of(RecordingSound::audible).text();

class EmptyDictationStoryTest : public OnboardingWizardFixture {
public:
    // A finished dictation stored with its recording `audioURL`, announced as the controller announces
    // it; `told`: what the controller found in the recording, told before the announcement as it tells it.
    Transcription* finishDictation(const QString& text, TranscriptionStatus status,
                                   const std::optional<QString>& audioURL = std::nullopt,
                                   std::optional<RecordingSound> told = std::nullopt) {
        // Each a second after the one before, so that it is the newest.
        m_env.clock().advanceSeconds(1.0);
        Transcription* entry =
            m_env.context().insert(std::make_unique<Transcription>(text, 1.4, audioURL, status, m_env.clock()));
        entry->setTranscriptionModelName(QStringLiteral("Whisper Base"));
        entry->setTranscriptionDuration(0.6);
        if (told) {
            RecordingSounds::shared().remember(entry->id(), *told);
        }
        EXPECT_TRUE(m_env.context().save().ok());
        if (status == TranscriptionStatus::complete) {
            NotificationCenter::defaultCenter().post(AppNotifications::transcriptionCompleted,
                                                     QVariant::fromValue(static_cast<QObject*>(entry)));
        }
        QCoreApplication::processEvents();
        return entry;
    }

    // Every place that shows the newest entry, built once so that a story learnt later reaches them.
    struct Places {
        explicit Places(EmptyDictationStoryTest& test, Transcription* shown)
            : entry(shown),
              tray(test.m_env.context(), test.m_env.clock()),
              dashboard(
                  {test.m_env.context(), test.m_env.clock(), NotificationCenter::defaultCenter(), std::nullopt, false},
                  {}, {}),
              detail(shown, TranscriptionDetailView::Services::standard(test.m_env.view()), [] {}) {
            // Wide enough that nothing is cut off: the words themselves are compared.
            tray.resize(900, 200);
            detail.resize(700, 900);
            detail.show();
            QCoreApplication::processEvents();
        }
        Transcription* entry;
        LastTranscriptionPreview tray;
        LastTranscriptionCard dashboard;
        TranscriptionDetailView detail;
    };

    // What each place shows of the newest entry `entry`, one text per place.
    struct Told {
        QString tray;
        QString dashboard;
        QString historyRow;
        QString historyStatus;
        QString historyDetail;
        QString detailSymbol;
        bool detailCountsWords = false;
    };
    static Told toldBy(Places& places) {
        Told told;
        told.tray = places.tray.shownText().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        const LastTranscriptionCard& dashboard = places.dashboard;
        told.dashboard = dashboard.showsPlaceholder() ? dashboard.placeholderText() : dashboard.textView()->text();
        const auto row = TranscriptionRowDelegate::content(TranscriptionSummary::fromRecord(*places.entry),
                                                           HistoryGrouping::Group::today);
        told.historyRow = row.stateWord.value_or(row.text);
        told.historyStatus = row.status.label;
        const TranscriptionDetailView& detail = places.detail;
        told.historyDetail =
            detail.transcript()->isVisibleTo(&detail) ? places.entry->text() : detail.stateNote()->text().simplified();
        EXPECT_EQ(detail.statusBadge()->style().label, told.historyStatus) << "the row and the detail agree";
        for (const MetadataCard* card : detail.metricCards()) {
            told.detailCountsWords = told.detailCountsWords || card->title() == QStringLiteral("Words");
        }
        return told;
    }
    Told toldOf(Transcription* entry) {
        Places places(*this, entry);
        return toldBy(places);
    }

    // Speech, or the zeros a muted microphone records, as a WAV in the test's folder, or as the M4A a
    // finished dictation keeps.
    QString recording(const QString& name, bool speech, bool asM4A) {
        const QString wav = m_home.filePath(name + QStringLiteral(".wav"));
        if (speech) {
            EXPECT_TRUE(QFile::copy(Fixtures::path(QStringLiteral("speech/jfk.wav")), wav));
        } else {
            EXPECT_TRUE(SoundTestFiles::writeSamples(wav, 16000, 1, std::vector<float>(3 * 16000, 0.0f)));
        }
        if (!asM4A) {
            return QUrl::fromLocalFile(wav).toString();
        }
        const QString m4a = m_home.filePath(name + QStringLiteral(".m4a"));
        EXPECT_TRUE(AudioFiles::exportM4A(wav, m4a).ok());
        QFile::remove(wav);
        return QUrl::fromLocalFile(m4a).toString();
    }

    FakeOnboardingProbes m_probes;
};

// Each place tells the story its recording calls for: what the dictation found when it has just finished,
// and, after a restart, what the recording on disk says (measured once shown, the places following); a
// recording that is gone says nothing about the microphone.
TEST_F(EmptyDictationStoryTest, EveryPlaceTellsTheStoryTheRecordingCallsFor) {
    ASSERT_FALSE(Fixtures::path(QStringLiteral("speech/jfk.wav")).isEmpty()) << "the speech fixture is missing";
    struct Case {
        const char* name;
        std::function<std::optional<QString>(EmptyDictationStoryTest&)> recording;
        std::optional<RecordingSound> told;  // none: only the file can tell (a restart)
        bool nothingHeard;
    };
    const Case cases[] = {
        {"speech without words, just dictated", [](auto& t) { return t.recording("told-speech", true, false); },
         RecordingSound::audible, false},
        {"a muted microphone, just dictated", [](auto& t) { return t.recording("told-muted", false, false); },
         RecordingSound::silent, true},
        // The silence gate found no speech where the level found sound: the dictation's verdict stands.
        {"sound without speech by the silence gate, just dictated",
         [](auto& t) { return t.recording("told-gate", true, false); }, RecordingSound::silent, true},
        {"speech kept as M4A, after a restart", [](auto& t) { return t.recording("speech-m4a", true, true); },
         std::nullopt, false},
        {"speech left as WAV, after a restart", [](auto& t) { return t.recording("speech-wav", true, false); },
         std::nullopt, false},
        {"a muted microphone's M4A, after a restart", [](auto& t) { return t.recording("muted-m4a", false, true); },
         std::nullopt, true},
        {"a muted microphone's WAV, after a restart", [](auto& t) { return t.recording("muted-wav", false, false); },
         std::nullopt, true},
        {"the recording deleted, after a restart",
         [](auto& t) {
             const QString url = t.recording("deleted", false, false);
             QFile::remove(QUrl(url).toLocalFile());
             return std::optional<QString>(url);
         },
         std::nullopt, false},
        {"no recording named, after a restart", [](auto&) { return std::optional<QString>(); }, std::nullopt, false},
    };
    useModelOnDisk();
    open(m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    ASSERT_NE(tryIt, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transcription* entry = finishDictation(QString(), TranscriptionStatus::complete, c.recording(*this), c.told);
        Places places(*this, entry);
        // What the recording holds is measured off the main thread; the places follow when it is known.
        ASSERT_TRUE(eventually([] { return !RecordingSounds::shared().isMeasuring(); }));
        QCoreApplication::processEvents();

        const QString expected = c.nothingHeard ? kNothingHeardText : kNoWordsText;
        const NoWordsStory story = NoWordsStory::of(c.nothingHeard ? RecordingSound::silent : RecordingSound::audible);
        EXPECT_TRUE(tryIt->editor()->toPlainText().isEmpty());
        ASSERT_TRUE(tryIt->noWordsNote()->isVisible());
        EXPECT_EQ(tryIt->noWordsNote()->causeLabel()->text().simplified(), story.title);
        EXPECT_EQ(tryIt->noWordsNote()->remedyLabel()->text().simplified(), story.advice);
        const Told told = toldBy(places);
        EXPECT_EQ(told.tray, expected);
        EXPECT_EQ(told.dashboard, expected);
        EXPECT_EQ(told.historyRow, expected);
        EXPECT_EQ(told.historyDetail, expected);
        EXPECT_EQ(told.historyStatus, c.nothingHeard ? QStringLiteral("Nothing Heard") : QStringLiteral("No Words"))
            << "not \"Complete\"";
        EXPECT_EQ(places.detail.statusBadge()->style().symbol,
                  c.nothingHeard ? QStringLiteral("mic.slash") : QStringLiteral("waveform"));
        EXPECT_FALSE(told.detailCountsWords) << "no \"0 words\" beside a dictation without words";
    }
}

// The History list redraws an entry's row once its recording is measured: a row drawn before keeps its
// height and words otherwise.
TEST_F(EmptyDictationStoryTest, TheHistoryListRedrawsARowOnceItsRecordingIsMeasured) {
    const QString muted = recording("list-muted", false, false);
    Transcription* entry = finishDictation(QString(), TranscriptionStatus::complete, muted);
    TranscriptionListModel list(m_env.context(), m_env.clock());
    QSignalSpy redrawn(&list, &QAbstractItemModel::dataChanged);
    const int row = list.rowOf(entry->id());
    ASSERT_GE(row, 0);
    // Drawing the row asks what its recording held.
    const auto before = TranscriptionRowDelegate::content(*list.summaryAt(row), HistoryGrouping::Group::today);
    EXPECT_EQ(before.stateWord, kNoWordsText) << "nothing is claimed before the recording is measured";
    ASSERT_TRUE(eventually([&] { return !redrawn.isEmpty(); }));
    EXPECT_EQ(redrawn.first().at(0).value<QModelIndex>().row(), row);
    const auto after = TranscriptionRowDelegate::content(*list.summaryAt(row), HistoryGrouping::Group::today);
    EXPECT_EQ(after.stateWord, kNothingHeardText);
}

// A new try on the step starts afresh; words that arrive are the test taken.
TEST_F(EmptyDictationStoryTest, TheTryItNoteLastsUntilTheNextTryOrWords) {
    useModelOnDisk();
    open(m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    ASSERT_NE(tryIt, nullptr);
    EXPECT_FALSE(tryIt->noWordsNote()->isVisible()) << "nothing to say before a dictation";

    finishDictation(QString(), TranscriptionStatus::complete, std::nullopt, RecordingSound::silent);
    ASSERT_TRUE(tryIt->noWordsNote()->isVisible());
    EXPECT_TRUE(tryIt->skipButton()->isVisible()) << "nothing was tested";
    EXPECT_FALSE(tryIt->badge()->isVisible());

    m_env.state().setRecordingState(RecordingState::recording);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tryIt->noWordsNote()->isVisible()) << "the note was about the try before";
    m_env.state().setRecordingState(RecordingState::idle);
    finishDictation(QString(), TranscriptionStatus::complete, std::nullopt, RecordingSound::audible);
    ASSERT_TRUE(tryIt->noWordsNote()->isVisible());
    EXPECT_EQ(tryIt->noWordsNote()->causeLabel()->text().simplified(), kNoWordsTitle);
    QTest::keyClicks(tryIt->editor(), QStringLiteral("hello"));
    EXPECT_FALSE(tryIt->noWordsNote()->isVisible());
    EXPECT_TRUE(tryIt->badge()->isVisible());
}

// Only a finished dictation without words tells either story.
TEST_F(EmptyDictationStoryTest, OtherEntriesNeverReadAsWithoutWords) {
    struct Case {
        const char* name;
        QString text;
        TranscriptionStatus status;
        QString shown;  // what the History row shows in place of, or as, the text
    };
    const Case cases[] = {
        {"words", QStringLiteral("Pick up the parcel"), TranscriptionStatus::complete,
         QStringLiteral("Pick up the parcel")},
        {"still being transcribed", QString(), TranscriptionStatus::pending, kTranscribingWord},
        {"failed", failedEntryText(QStringLiteral("The model could not be loaded.")), TranscriptionStatus::failed,
         failedEntryText(QStringLiteral("The model could not be loaded."))},
    };
    useModelOnDisk();
    open(m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    ASSERT_NE(tryIt, nullptr);
    const QString silent = recording("silent", false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transcription* entry = finishDictation(c.text, c.status, silent);
        EXPECT_FALSE(tryIt->noWordsNote()->isVisible());
        const Told told = toldOf(entry);
        EXPECT_EQ(told.historyRow, c.shown);
        EXPECT_NE(told.historyStatus, QStringLiteral("Nothing Heard"));
        EXPECT_NE(told.historyStatus, QStringLiteral("No Words"));
        for (const QString& text : {told.tray, told.dashboard, told.historyRow, told.historyDetail}) {
            EXPECT_FALSE(text.contains(kNothingHeardTitle)) << text.toStdString();
            EXPECT_FALSE(text.contains(kNoWordsTitle)) << text.toStdString();
        }
    }
}

}  // namespace
