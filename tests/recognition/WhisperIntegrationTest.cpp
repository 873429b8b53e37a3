// The whisper.cpp build itself: the pinned sources compile, a model file loads and a full decoding
// pass runs, and the Silero voice-activity model tells speech from silence.
#include "support/Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>
#include <whisper.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads a 16-bit PCM mono WAV into floats in [-1, 1]; enough for the fixture, not a general reader.
std::vector<float> readMonoPcm16(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file and one without a data chunk both give an empty vector, which the
        // callers notice through their own checks.
        return {};
    }
    const QByteArray bytes = file.readAll();
    qsizetype offset = 12;  // past "RIFF" <size> "WAVE"
    // A chunk header is a four-byte name and a four-byte size, so the walk stops when fewer than 8
    // bytes remain.
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        quint32 size = 0;
        // memcpy avoids an unaligned read. The bytes are taken in host order, which matches WAV's
        // little-endian numbers only on a little-endian machine.
        std::memcpy(&size, bytes.constData() + offset + 4, 4);
        offset += 8;
        if (id == "data") {
            // The stated size is limited to the bytes really present, so a truncated file cannot
            // cause a read past the buffer. Halving drops an odd last byte: 5 bytes give 2
            // samples.
            const qsizetype count = std::min<qsizetype>(size, bytes.size() - offset) / 2;
            std::vector<float> samples(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i) {
                qint16 value = 0;
                std::memcpy(&value, bytes.constData() + offset + 2 * i, 2);
                // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
                samples[static_cast<std::size_t>(i)] = static_cast<float>(value) / 32768.0f;
            }
            return samples;
        }
        // RIFF chunks are padded to an even length and the padding is not part of the size: a
        // chunk of 5 bytes takes up 6.
        offset += size + (size & 1u);
    }
    return {};
}

void quietLog(ggml_log_level, const char*, void*) {}

// These deleters let unique_ptr own the library's C handles, so they are freed even when an ASSERT
// leaves the test early. unique_ptr does not call them for null.
struct ContextDeleter {
    void operator()(whisper_context* context) const { whisper_free(context); }
};
struct VadDeleter {
    void operator()(whisper_vad_context* context) const { whisper_vad_free(context); }
};
struct SegmentsDeleter {
    void operator()(whisper_vad_segments* segments) const { whisper_vad_free_segments(segments); }
};

class WhisperIntegration : public ::testing::Test {
protected:
    // The log callback is global to the process, so it stays in place after the test ends.
    void SetUp() override { whisper_log_set(quietLog, nullptr); }
};

}  // namespace

TEST_F(WhisperIntegration, ModelLoadsAndAFullPassOverSpeechSucceeds) {
    ASSERT_FIXTURE(modelPath, "speech/for-tests-ggml-tiny.en.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    const std::vector<float> samples = readMonoPcm16(speechPath);
    // More than ten seconds at 16 kHz, which also rules out the empty result of a failed read.
    ASSERT_GT(samples.size(), 16000u * 10);

    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    std::unique_ptr<whisper_context, ContextDeleter> context(
        whisper_init_from_file_with_params(modelPath.toUtf8().constData(), contextParams));
    ASSERT_NE(context, nullptr);
    // The model is English-only, which is why the language is fixed to "en" below.
    EXPECT_FALSE(whisper_is_multilingual(context.get()));

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = 4;
    params.print_realtime = false;
    params.print_progress = false;
    params.print_timestamps = false;
    params.print_special = false;
    params.language = "en";
    ASSERT_EQ(whisper_full(context.get(), params, samples.data(), static_cast<int>(samples.size())), 0);
    // Zero segments are accepted: the test is about the pass completing, not about what the model
    // makes of the speech.
    EXPECT_GE(whisper_full_n_segments(context.get()), 0);
}

TEST_F(WhisperIntegration, MissingOrForeignModelFileIsRefused) {
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    // A refused load returns null, so there is nothing to free.
    EXPECT_EQ(whisper_init_from_file_with_params("/nonexistent/ggml-none.bin", contextParams), nullptr);
    // A WAV file is not a model: loading must fail, not crash.
    EXPECT_EQ(whisper_init_from_file_with_params(speechPath.toUtf8().constData(), contextParams), nullptr);
}

TEST_F(WhisperIntegration, SileroFindsSpeechInSpeechAndNoneInSilence) {
    ASSERT_FIXTURE(vadPath, "speech/for-tests-silero-v6.2.0-ggml.bin");
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    whisper_vad_context_params contextParams = whisper_vad_default_context_params();
    contextParams.use_gpu = false;
    contextParams.n_threads = 2;
    // Declared before the segment lists, so the context is freed after them.
    std::unique_ptr<whisper_vad_context, VadDeleter> vad(
        whisper_vad_init_from_file_with_params(vadPath.toUtf8().constData(), contextParams));
    ASSERT_NE(vad, nullptr);
    const whisper_vad_params params = whisper_vad_default_params();

    std::vector<float> speech = readMonoPcm16(speechPath);
    std::unique_ptr<whisper_vad_segments, SegmentsDeleter> speechSegments(
        whisper_vad_segments_from_samples(vad.get(), params, speech.data(), static_cast<int>(speech.size())));
    ASSERT_NE(speechSegments, nullptr);
    const int found = whisper_vad_segments_n_segments(speechSegments.get());
    // Also keeps `found - 1` a valid index below.
    ASSERT_GT(found, 0);
    // Segment times are in centiseconds; the speech spans most of the 11 s clip.
    const float first = whisper_vad_segments_get_segment_t0(speechSegments.get(), 0);
    const float last = whisper_vad_segments_get_segment_t1(speechSegments.get(), found - 1);
    // Speech must begin within the first second (100) and span more than 8 seconds (800).
    EXPECT_LT(first, 100.0f);
    EXPECT_GT(last - first, 800.0f);

    std::vector<float> silence(16000, 0.0f);
    std::unique_ptr<whisper_vad_segments, SegmentsDeleter> silenceSegments(
        whisper_vad_segments_from_samples(vad.get(), params, silence.data(), static_cast<int>(silence.size())));
    // Null would mean that detection failed; silence must give a valid list with no entries.
    ASSERT_NE(silenceSegments, nullptr);
    EXPECT_EQ(whisper_vad_segments_n_segments(silenceSegments.get()), 0);
}
