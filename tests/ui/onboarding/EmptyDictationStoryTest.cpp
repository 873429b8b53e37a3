// A dictation in which nothing was heard is stored complete with no text. Every place that shows it tells
// the same story in the same words, what was not heard and what to check: the setup guide's try-it step
// (where such a dictation leaves the editor as empty as none at all), the tray's newest entry, the
// Dashboard's, and its History row and detail. Entries with words, still being transcribed or failed keep
// their own words and never read as unheard.
#include "FakeOnboardingProbes.h"
#include "OnboardingWizardFixture.h"
#include "core/AppNotifications.h"
#include "core/RecordingState.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/ClampedText.h"
#include "ui/dashboard/LastTranscriptionCard.h"
#include "ui/history/HistoryGrouping.h"
#include "ui/history/MetadataCard.h"
#include "ui/history/SelectableTextView.h"
#include "ui/history/StatusBadge.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/history/TranscriptionRowDelegate.h"
#include "ui/history/TranscriptionSummary.h"
#include "ui/main/LastTranscriptionPreview.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/settings/PlainTextButton.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

class EmptyDictationStoryTest : public OnboardingWizardFixture {
public:
    // A finished dictation as the controller stores it, announced as the controller announces it.
    Transcription* finishDictation(const QString& text, TranscriptionStatus status) {
        // Each a second after the one before, so that it is the newest.
        m_env.clock().advanceSeconds(1.0);
        Transcription* entry =
            m_env.context().insert(std::make_unique<Transcription>(text, 1.4, std::nullopt, status, m_env.clock()));
        entry->setTranscriptionModelName(QStringLiteral("Whisper Base"));
        entry->setTranscriptionDuration(0.6);
        EXPECT_TRUE(m_env.context().save().ok());
        if (status == TranscriptionStatus::complete) {
            NotificationCenter::defaultCenter().post(AppNotifications::transcriptionCompleted,
                                                     QVariant::fromValue(static_cast<QObject*>(entry)));
        }
        QCoreApplication::processEvents();
        return entry;
    }

    // What each place shows of the newest entry `entry`, one text per place.
    struct Told {
        QString tray;
        QString dashboard;
        QString historyRow;
        QString historyStatus;
        QString historyDetail;
        bool detailCountsWords = false;
    };
    Told toldOf(Transcription* entry) {
        Told told;
        LastTranscriptionPreview tray(m_env.context(), m_env.clock());
        // Wide enough that nothing is cut off: the words themselves are compared.
        tray.resize(900, 200);
        told.tray = tray.shownText().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();

        LastTranscriptionCard dashboard(
            {m_env.context(), m_env.clock(), NotificationCenter::defaultCenter(), std::nullopt, false}, {}, {});
        told.dashboard = dashboard.showsPlaceholder() ? dashboard.placeholderText() : dashboard.textView()->text();

        const auto row =
            TranscriptionRowDelegate::content(TranscriptionSummary::fromRecord(*entry), HistoryGrouping::Group::today);
        told.historyRow = row.stateWord.value_or(row.text);
        told.historyStatus = row.status.label;

        TranscriptionDetailView detail(entry, TranscriptionDetailView::Services::standard(m_env.view()), [] {});
        detail.resize(700, 900);
        detail.show();
        QCoreApplication::processEvents();
        told.historyDetail =
            detail.transcript()->isVisibleTo(&detail) ? entry->text() : detail.stateNote()->text().simplified();
        EXPECT_EQ(detail.statusBadge()->style().label, told.historyStatus) << "the row and the detail agree";
        for (const MetadataCard* card : detail.metricCards()) {
            told.detailCountsWords = told.detailCountsWords || card->title() == QStringLiteral("Words");
        }
        return told;
    }

    FakeOnboardingProbes m_probes;
};

TEST_F(EmptyDictationStoryTest, ADictationWithNothingHeardSaysSoAndWhatToCheckEverywhere) {
    useModelOnDisk();
    open(m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    ASSERT_NE(tryIt, nullptr);
    EXPECT_FALSE(tryIt->heardNothingNote()->isVisible()) << "nothing to say before a dictation";

    Transcription* unheard = finishDictation(QString(), TranscriptionStatus::complete);

    // The try-it step: its editor stays empty, and the step says why and what to check; Skip stays.
    EXPECT_TRUE(tryIt->editor()->toPlainText().isEmpty());
    ASSERT_TRUE(tryIt->heardNothingNote()->isVisible());
    EXPECT_EQ(tryIt->heardNothingNote()->causeLabel()->text().simplified(), kNothingHeardTitle);
    EXPECT_EQ(tryIt->heardNothingNote()->remedyLabel()->text().simplified(), kNothingHeardAdvice);
    EXPECT_TRUE(tryIt->skipButton()->isVisible()) << "nothing was tested";
    EXPECT_FALSE(tryIt->badge()->isVisible());

    // Everywhere else, the same words about the same dictation.
    const Told told = toldOf(unheard);
    EXPECT_EQ(told.tray, kNothingHeardText);
    EXPECT_EQ(told.dashboard, kNothingHeardText);
    EXPECT_EQ(told.historyRow, kNothingHeardText);
    EXPECT_EQ(told.historyDetail, kNothingHeardText);
    EXPECT_EQ(told.historyStatus, QStringLiteral("Nothing Heard")) << "not \"Complete\"";
    EXPECT_FALSE(told.detailCountsWords) << "no \"0 words\" beside what was not heard";

    // The next try starts afresh; words that arrive are the test taken.
    m_env.state().setRecordingState(RecordingState::recording);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tryIt->heardNothingNote()->isVisible()) << "the note was about the try before";
    m_env.state().setRecordingState(RecordingState::idle);
    finishDictation(QString(), TranscriptionStatus::complete);
    ASSERT_TRUE(tryIt->heardNothingNote()->isVisible());
    QTest::keyClicks(tryIt->editor(), QStringLiteral("hello"));
    EXPECT_FALSE(tryIt->heardNothingNote()->isVisible());
    EXPECT_TRUE(tryIt->badge()->isVisible());
}

// Only a finished dictation without words is one in which nothing was heard.
TEST_F(EmptyDictationStoryTest, OtherEntriesNeverReadAsUnheard) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transcription* entry = finishDictation(c.text, c.status);
        EXPECT_FALSE(tryIt->heardNothingNote()->isVisible());
        const Told told = toldOf(entry);
        EXPECT_EQ(told.historyRow, c.shown);
        EXPECT_NE(told.historyStatus, QStringLiteral("Nothing Heard"));
        for (const QString& text : {told.tray, told.dashboard, told.historyRow, told.historyDetail}) {
            EXPECT_FALSE(text.contains(kNothingHeardTitle)) << text.toStdString();
        }
    }
}

}  // namespace
