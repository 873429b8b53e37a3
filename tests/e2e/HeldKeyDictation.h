#pragma once

#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/QuelvoxProcess.h"
#include "support/SqliteProbe.h"
#include "support/XTestInput.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The steps of a dictation by the recording key, as the end-to-end tests make it against the real
// Quelvox process: hold the key, speak at the pace of speaking, let go, wait for the history entry.
namespace HeldKeyDictation {

// When the speaking begins: once the recorder runs, or as the key goes down (as a user speaks).
enum class Speaking { onceRecording, atThePress };

// Presses the recording key (by `press`) once Quelvox is ready, says `samples` into the microphone once
// its recorder runs (or at the press itself), and lets go (by `release`) once all of it was read.
// Answers what did not happen, or nothing when every step did.
inline std::optional<QString> hold(QuelvoxProcess& quelvox, PacedMicrophone& microphone,
                                   const std::vector<std::int16_t>& samples, const std::function<void()>& press,
                                   const std::function<void()>& release, Speaking when = Speaking::onceRecording) {
    using namespace std::chrono_literals;
    if (!quelvox.logged(QStringLiteral("Triggers ready"))) {
        return QStringLiteral("Quelvox never got its triggers ready");
    }
    const qsizetype pressedAt = quelvox.output().size();
    press();
    if (when == Speaking::atThePress) {
        microphone.say(samples);
    }
    // The capture is running once the recorder names its device.
    if (!quelvox.logged(QStringLiteral("Device info"), std::chrono::seconds(20), pressedAt)) {
        release();
        return QStringLiteral("the recording never started");
    }
    if (when == Speaking::onceRecording) {
        microphone.say(samples);
    }
    const QDeadlineTimer speaking(60s);
    while (!microphone.isSilent() && !speaking.hasExpired()) {
        quelvox.pump(50ms);
    }
    // Speech still waiting means the recording never read the microphone: say so, rather than let a
    // recording of nothing fail as a transcript with no word right.
    if (!microphone.isSilent()) {
        release();
        return QStringLiteral("the microphone was not read while recording");
    }
    quelvox.pump(300ms);  // the last blocks reach the recording
    release();
    return std::nullopt;
}

// The same with `key` held down through the test's own X keyboard.
inline std::optional<QString> hold(QuelvoxProcess& quelvox, XTestInput& keyboard, PacedMicrophone& microphone,
                                   const std::vector<std::int16_t>& samples, std::uint32_t key) {
    return hold(
        quelvox, microphone, samples, [&] { keyboard.press(key); }, [&] { keyboard.release(key); });
}

// The same, failing the test (fatally) where a step does not happen.
inline void speak(QuelvoxProcess& quelvox, PacedMicrophone& microphone, const std::vector<std::int16_t>& samples,
                  const std::function<void()>& press, const std::function<void()>& release,
                  Speaking when = Speaking::onceRecording) {
    const std::optional<QString> failure = hold(quelvox, microphone, samples, press, release, when);
    ASSERT_FALSE(failure) << failure->toStdString() << "\n" << quelvox.output().toStdString();
}

inline void speak(QuelvoxProcess& quelvox, XTestInput& keyboard, PacedMicrophone& microphone,
                  const std::vector<std::int16_t>& samples, std::uint32_t key) {
    speak(
        quelvox, microphone, samples, [&] { keyboard.press(key); }, [&] { keyboard.release(key); });
}

struct Outcome {
    std::size_t entries = 0;
    QString text;
    QString status;
};

// What the history holds once its one entry is complete, or when `limit` has passed.
inline Outcome awaitEntry(QuelvoxProcess& quelvox, const QString& store,
                          std::chrono::milliseconds limit = std::chrono::seconds(90)) {
    using namespace std::chrono_literals;
    Outcome outcome;
    const QDeadlineTimer recognising(limit);
    while (outcome.status != QLatin1String("complete") && !recognising.hasExpired()) {
        quelvox.pump(200ms);
        SqliteProbe probe(store);
        const auto rows = probe.rows(QStringLiteral("SELECT text, transcriptionStatus FROM Transcription"));
        outcome.entries = rows.size();
        if (rows.size() == 1) {
            outcome.text = rows[0].value(0).toString();
            outcome.status = rows[0].value(1).toString();
        }
    }
    return outcome;
}

}  // namespace HeldKeyDictation

// What every such test sets up first: a home of its own, `sentence` as speech, the session's microphone
// and the test's own keyboard with nothing held.
class HeldKeyDictationTest : public ::testing::Test {
protected:
    explicit HeldKeyDictationTest(QString sentence) : m_sentence(std::move(sentence)) {}

    void SetUp() override {
        const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
        ASSERT_FALSE(fifo.isEmpty()) << "runs inside scripts/test-session";
        spoken = fliteSpeech(m_sentence, home.path());
        ASSERT_GT(spoken.size(), 16000U * 2);
        microphone = std::make_unique<PacedMicrophone>(fifo.toStdString());
        ASSERT_TRUE(microphone->isOpen());
        ASSERT_TRUE(keyboard.isOpen());
        keyboard.resetKeyboard();
    }

    QTemporaryDir home;
    std::vector<std::int16_t> spoken;
    std::unique_ptr<PacedMicrophone> microphone;
    XTestInput keyboard;

private:
    QString m_sentence;
};
