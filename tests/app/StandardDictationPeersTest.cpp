#include "../controller/DictationFixture.h"
#include "app/StandardDictationPeers.h"
#include "ui/dashboard/stats/CumulativeStats.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// The app's statistics hooks under the real controller: the launch fills the counters once, and every
// completed dictation and every retry adds to them.
class StandardDictationPeersTest : public DictationFixture {
protected:
    StandardDictationPeersTest() {
        m_peers.recordDictationWith = [this](qint64 words, double seconds) {
            m_standard.recordDictation(words, seconds);
        };
        m_peers.bootstrapStatisticsWith = [this](const QList<Transcription*>& entries) {
            m_standard.bootstrapStatistics(entries);
        };
    }

    void dictate(const QString& recognized) {
        engine().answers.push_back(TranscriptionResult(recognized));
        trigger();
        advance(2.0);
        trigger();
        advance(1.0);
    }

    CumulativeStats stats() { return CumulativeStats(m_defaults, m_clock, QTimeZone::utc()); }

    StandardDictationPeers m_standard{StandardDictationPeers::Shell{}, stats()};
};

TEST_F(StandardDictationPeersTest, ADictationAndARetryRaiseTheCounters) {
    state().resetOnLaunch();
    settle();
    EXPECT_TRUE(m_defaults.boolValue(CumulativeStats::Keys::bootstrapped));

    // Words part at a no-break space too.
    dictate(QStringLiteral("one\u00a0two three"));
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(stats().totalTranscriptions(), 1);
    EXPECT_EQ(stats().totalWords(), 3);
    EXPECT_NEAR(stats().totalRecordingTime(), entries()[0]->duration(), 1e-9);
    EXPECT_GT(stats().totalRecordingTime(), 0.0);

    engine().answers.push_back(TranscriptionResult(QStringLiteral("four five")));
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(),
                                                                                                       entries()[0]);
    settle();
    EXPECT_EQ(entries()[0]->text(), QStringLiteral("four five"));
    EXPECT_EQ(stats().totalTranscriptions(), 2);
    EXPECT_EQ(stats().totalWords(), 5);

    // The next start leaves counters that were filled once.
    state().resetOnLaunch();
    settle();
    EXPECT_EQ(stats().totalTranscriptions(), 2);
}
