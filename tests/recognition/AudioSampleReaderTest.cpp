// Reading recordings into 16 kHz mono floats: the WAV layouts the app meets, channel averaging, and
// resampling that keeps speech and removes what would fold back into it.
#include "RecognitionTestSupport.h"
#include "recognition/AudioResampler.h"
#include "recognition/AudioSampleReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The phase comes from the sample index in double precision, so it does not drift over long
// signals. A full sine has an RMS of amplitude / sqrt(2), about 0.354 at the default 0.5, which
// the resampling tests compare against.
std::vector<float> tone(double frequency, int rate, double seconds, float amplitude = 0.5f) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude *
                     static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

// RMS over the middle of the signal, away from the filter's edges.
float middleRms(const std::vector<float>& samples) {
    // The middle half: 16,000 samples are measured from 4,000 up to 12,000. Fewer than two samples
    // leave the range empty, and 0/0 then gives NaN, which no EXPECT_NEAR accepts.
    const std::size_t from = samples.size() / 4;
    const std::size_t to = samples.size() * 3 / 4;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Builds only the 44 bytes in front of the samples; the caller appends the data. Because
// `dataBytes` is merely declared, a test can make it disagree with what follows. `format` must be
// exactly four characters, or every later field shifts.
QByteArray header(const char* format, quint16 channels, quint32 rate, quint16 bits, quint32 dataBytes,
                  quint16 formatTag) {
    QByteArray bytes("RIFF");
    auto put = [&bytes](quint32 value, int size) {
        // Lowest byte first, as RIFF stores numbers: 16000 (0x3E80) in four bytes becomes 80 3E 00
        // 00.
        for (int i = 0; i < size; ++i) {
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
        }
    };
    // The RIFF size counts everything after this field: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36. A declared size of 0xFFFFFFFF wraps to 35, which is
    // well defined for unsigned values.
    put(36 + dataBytes, 4);
    bytes.append("WAVE");
    bytes.append(format);
    put(16, 4);
    put(formatTag, 2);
    put(channels, 2);
    put(rate, 4);
    // Multiplied before dividing, so 12-bit mono at 16,000 Hz gives 24,000 bytes per second.
    put(rate * channels * bits / 8, 4);
    put(static_cast<quint32>(channels * bits / 8), 2);
    put(bits, 2);
    bytes.append("data");
    put(dataBytes, 4);
    return bytes;
}

TEST(AudioSampleReader, DecodesEachWavSampleLayoutToTheSameLevels) {
    // Two frames, full-scale positive half and negative quarter, in each layout.
    struct Case {
        const char* what;
        quint16 bits;
        quint16 formatTag;
        QByteArray data;
    };
    // Copies the floats as they lie in memory, which matches the WAV layout on little-endian
    // machines.
    auto floats = [](std::initializer_list<float> values) {
        QByteArray data;
        for (float value : values) {
            data.append(reinterpret_cast<const char*>(&value), sizeof(value));
        }
        return data;
    };
    // 8-bit samples are centred on 128: C0 is (192 - 128) / 128 = 0.5 and 60 is (96 - 128) / 128 =
    // -0.25. The wider integers are signed and little-endian: 0040 is 16384 / 32768 and 00e0 is
    // -8192 / 32768.
    const Case cases[] = {
        {"8-bit unsigned", 8, 1, QByteArray::fromHex("c060")},
        {"16-bit", 16, 1,
         QByteArray::fromHex("0040"
                             "00e0")},
        {"24-bit", 24, 1,
         QByteArray::fromHex("000040"
                             "0000e0")},
        {"32-bit", 32, 1,
         QByteArray::fromHex("00000040"
                             "000000e0")},
        {"32-bit float", 32, 3, floats({0.5f, -0.25f})},
    };
    for (const Case& c : cases) {
        const QByteArray file =
            header("fmt ", 1, 16000, c.bits, static_cast<quint32>(c.data.size()), c.formatTag) + c.data;
        const auto wav = AudioSampleReader::decodeWav(file);
        ASSERT_TRUE(wav) << c.what;
        ASSERT_EQ(wav->mono.size(), 2u) << c.what;
        EXPECT_NEAR(wav->mono[0], 0.5f, 1e-6f) << c.what;
        EXPECT_NEAR(wav->mono[1], -0.25f, 1e-6f) << c.what;
    }
}

TEST(AudioSampleReader, AveragesChannelsFrameByFrame) {
    // Three left/right pairs. Keeping only the left channel would give 0.5 for the first frame and
    // summing would give 0.25; only the mean gives 0.125.
    const std::vector<float> interleaved = {0.5f, -0.25f, 1.0f, 0.0f, -0.5f, -0.5f};
    const auto wav = AudioSampleReader::decodeWav(RecognitionTest::wavBytes(interleaved, 16000, 2));
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->mono.size(), 3u);
    EXPECT_NEAR(wav->mono[0], 0.125f, 1e-4f);
    EXPECT_NEAR(wav->mono[1], 0.5f, 1e-4f);
    EXPECT_NEAR(wav->mono[2], -0.5f, 1e-4f);
}

TEST(AudioSampleReader, ReadsWhatIsThereWhenTheHeaderWasNeverFinished) {
    // A recorder that died leaves the data size at 0 (or larger than the file).
    const QByteArray data = QByteArray::fromHex(
        "0040"
        "00e0"
        "0020");
    // The six bytes are three 16-bit frames. Taking 0 literally would yield no samples, and taking
    // the maximum literally would run past the end.
    for (quint32 declared : {0u, 0xFFFFFFFFu}) {
        const auto wav = AudioSampleReader::decodeWav(header("fmt ", 1, 16000, 16, declared, 1) + data);
        ASSERT_TRUE(wav) << declared;
        EXPECT_EQ(wav->mono.size(), 3u) << declared;
    }
}

TEST(AudioSampleReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The explicit length 20 keeps the zero bytes, at which a plain C string would end. The last
    // two cases each have one unsupported field: format tag 6 at an otherwise accepted 8 bits, and
    // 12 bits under the accepted tag 1.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray("ID3\x03junkjunkjunkjunk")},
        {"no format chunk", QByteArray("RIFF\x04\0\0\0WAVEdata\0\0\0\0", 20)},
        {"A-law", header("fmt ", 1, 8000, 8, 2, 6) + QByteArray(2, 'x')},
        {"12-bit", header("fmt ", 1, 16000, 12, 2, 1) + QByteArray(2, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AudioSampleReader::decodeWav(c.bytes)) << c.what;
    }
}

TEST(AudioSampleReader, ResamplesOtherRatesTo16k) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.wav"));
    // 88,200 samples at 44.1 kHz last two seconds, hence the 32,000 expected at 16 kHz.
    RecognitionTest::writeWav(path, tone(440.0, 44100, 2.0), 44100, 1);

    const auto read = AudioSampleReader::read(path);
    ASSERT_TRUE(read.ok()) << read.error().description.toStdString();
    EXPECT_EQ(read.value().size(), 32000u);
    EXPECT_NEAR(middleRms(read.value()), 0.5f / std::numbers::sqrt2_v<float>, 0.01f);
}

TEST(AudioSampleReader, MissingFileIsReportedAsNotOpenable) {
    const auto read = AudioSampleReader::read(QStringLiteral("/nonexistent/recording.wav"));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().cannotOpen);
}

TEST(AudioResampler, KeepsSpeechBandTonesAndRemovesWhatWouldAlias) {
    struct Case {
        const char* what;
        double frequency;
        int inputRate;
        float expectedRms;  // after resampling to 16 kHz
        float tolerance;
    };
    const float passed = 0.5f / std::numbers::sqrt2_v<float>;
    // Unfiltered, 9 kHz would fold to 16 - 9 = 7 kHz at its full RMS of about 0.354, so the 0.01
    // limit demands roughly 31 dB of suppression.
    const Case cases[] = {
        {"1 kHz from 48 kHz", 1000.0, 48000, passed, 0.005f},
        {"3.4 kHz from 44.1 kHz", 3400.0, 44100, passed, 0.005f},
        {"1 kHz from 8 kHz (upsampling)", 1000.0, 8000, passed, 0.005f},
        // Above the 8 kHz Nyquist frequency of the output: plain decimation would fold it to 4 kHz.
        {"12 kHz from 48 kHz", 12000.0, 48000, 0.0f, 0.01f},
        {"9 kHz from 44.1 kHz", 9000.0, 44100, 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        // One second goes in at each rate, so 16,000 samples must come out whether the rate falls
        // or rises.
        const std::vector<float> output =
            AudioResampler::resample(tone(c.frequency, c.inputRate, 1.0), c.inputRate, 16000);
        EXPECT_EQ(output.size(), 16000u) << c.what;
        EXPECT_NEAR(middleRms(output), c.expectedRms, c.tolerance) << c.what;
    }
}

TEST(AudioResampler, LeavesAudioAtTheTargetRateUntouched) {
    const std::vector<float> input = tone(440.0, 16000, 0.1);
    // Compared exactly, not within a tolerance: even a gentle filter pass would change some
    // values.
    EXPECT_EQ(AudioResampler::resample(input, 16000, 16000), input);
    // The rates differ here, so empty input has to survive a real conversion request, not just the
    // equal-rate case.
    EXPECT_TRUE(AudioResampler::resample({}, 48000, 16000).empty());
}

}  // namespace
