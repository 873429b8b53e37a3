// Dictations through the controller with the real system speech engine: the recording's samples are
// decoded as they are captured, the recogniser is loaded when the controller is made (in the background,
// before any recording) and kept for every dictation, and goes with the controller, as it does when
// Quelvox quits.
#include "DictationFixture.h"

#include "support/Eventually.h"
#include "support/FliteSpeech.h"
#include "support/LogCapture.h"
#include "support/WordErrorRate.h"

#include <atomic>
#include <future>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class SystemSpeechDictationTest : public DictationFixture {
protected:
    int logged(const LogCapture& log, const QString& text) const {
        return static_cast<int>(log.messages().filter(text).size());
    }
};

TEST_F(SystemSpeechDictationTest, TheRecogniserIsPreparedAtStartStaysLoadedAndGoesAtQuit) {
    m_realSystemSpeech = true;
    LogCapture log;
    recorder().samples = fliteSpeech(kSentence, m_dir.path());
    // Made with the controller, before any recording: the first dictation does not wait for it.
    ASSERT_TRUE(eventually([&] { return logged(log, QStringLiteral("Recogniser loaded")) == 1; }, 120s));

    for (std::size_t dictation = 1; dictation <= 2; ++dictation) {
        SCOPED_TRACE(dictation);
        trigger();
        ASSERT_EQ(state().recordingState(), RecordingState::recording);
        advance(4.0);
        trigger();
        ASSERT_TRUE(eventually(
            [&] {
                settle();
                const auto all = entries();
                return all.size() == dictation &&
                       all.back()->transcriptionStatus() != transcriptionStatusText(TranscriptionStatus::pending);
            },
            90s));
        const Transcription* entry = entries().back();
        EXPECT_EQ(entry->transcriptionStatus(), transcriptionStatusText(TranscriptionStatus::complete));
        EXPECT_LT(WordErrorRate::of(kSentence, entry->text()), 0.15) << entry->text().toStdString();
    }
    EXPECT_EQ(logged(log, QStringLiteral("decoded while recording")), 2);
    EXPECT_EQ(logged(log, QStringLiteral("Recogniser loaded")), 1);
    EXPECT_EQ(logged(log, QStringLiteral("Recogniser freed")), 0);

    m_state.reset();
    EXPECT_EQ(logged(log, QStringLiteral("Recogniser freed")), 1);
}

// The first dictation after a start while the recogniser's preparation is still under way (held here, as
// a cold disk and busy cores hold it): the dictation waits for that one preparation instead of loading a
// copy of its own, and once it is in, every word recorded meanwhile is heard.
TEST_F(SystemSpeechDictationTest, TheFirstDictationDuringThePreparationWaitsForItAndHearsEveryWord) {
    m_realSystemSpeech = true;
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> held{false};
    m_holdSystemSpeechPreparation = [released, &held] {
        held.store(true);
        released.wait();
    };
    // Whatever happens below, the preparation is let go before the controller (and its engine) goes.
    struct LetGo {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!done) {
                done = true;
                promise.set_value();
            }
        }
        ~LetGo() { (*this)(); }
    } letGoAtTheEnd{letGo};

    LogCapture log;
    recorder().samples = fliteSpeech(kSentence, m_dir.path());
    ASSERT_TRUE(eventually([&] { return held.load(); }, 60s)) << "the preparation started with the controller";

    trigger();
    ASSERT_EQ(state().recordingState(), RecordingState::recording);
    advance(4.0);
    trigger();
    settle();
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries().back()->transcriptionStatus(), transcriptionStatusText(TranscriptionStatus::pending))
        << "the dictation waits for the preparation";
    EXPECT_EQ(logged(log, QStringLiteral("Recogniser loaded")), 0);

    letGoAtTheEnd();
    ASSERT_TRUE(eventually(
        [&] {
            settle();
            return entries().back()->transcriptionStatus() != transcriptionStatusText(TranscriptionStatus::pending);
        },
        90s));
    const Transcription* entry = entries().back();
    EXPECT_EQ(entry->transcriptionStatus(), transcriptionStatusText(TranscriptionStatus::complete));
    EXPECT_LT(WordErrorRate::of(kSentence, entry->text()), 0.15) << entry->text().toStdString();
    EXPECT_EQ(logged(log, QStringLiteral("decoded while recording")), 1);
    EXPECT_EQ(logged(log, QStringLiteral("Recogniser loaded")), 1) << "one copy";
}

}  // namespace
