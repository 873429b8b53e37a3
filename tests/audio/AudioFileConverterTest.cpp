#include "audio/AudioFileConverter.h"

#include "audio/WavFileWriter.h"
#include "platform/audio/AudioFiles.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/ProcessWaits.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ConversionResult = AudioFileConverter::ConversionResult;
using ConversionError = AudioFileConverter::ConversionError;

// The AAC encoder delays and pads by whole frames (1024 samples at 16 kHz, 64 ms); the container
// records the delay, so what comes back differs in length by the padding of the last frame at most.
constexpr double kPaddingSeconds = 0.1;

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList folderContents(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct Converted {
    std::optional<ConversionResult> result;
    bool resumedOnMainThread = false;
};

QCoro::Task<> convert(QString source, Converted& converted) {
    ConversionResult result = co_await AudioFileConverter::convertToM4A(std::move(source));
    converted.resumedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    converted.result = std::move(result);
}

// Runs a conversion the way the pipeline does, from the main thread, and waits for its end.
Converted convertAndWait(const QString& source) {
    Converted converted;
    QCoro::Task<> task = convert(source, converted);
    EXPECT_TRUE(eventually([&] { return converted.result.has_value(); }, std::chrono::seconds(60)));
    return converted;
}

// What ffprobe, a reader of its own, says of the file's first audio stream and container.
QString probe(const QString& path, const char* entries) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QLatin1String(entries), QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    expectFinished(process, 30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How alike two signals are at the same instants: 1 for the same shape at any level, near 0 for unrelated.
double similarity(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t count = std::min(a.size(), b.size());
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        ab += static_cast<double>(a[i]) * static_cast<double>(b[i]);
        aa += static_cast<double>(a[i]) * static_cast<double>(a[i]);
        bb += static_cast<double>(b[i]) * static_cast<double>(b[i]);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class AudioFileConverterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A copy of the speech fixture under `name`, as the recorder would leave a recording.
    QString recording(const QString& name) {
        const QString fixture = Fixtures::path(QStringLiteral("speech/jfk.wav"));
        const QString copy = m_dir.filePath(name);
        EXPECT_FALSE(fixture.isEmpty()) << "speech/jfk.wav is missing under " << Fixtures::root().toStdString();
        EXPECT_TRUE(QFile::copy(fixture, copy));
        return copy;
    }

    QTemporaryDir m_dir;
};

// The M4A is what a retry will read: AAC in an M4A container at 16 kHz mono, holding the same speech
// for the same time. The WAV stays beside it, untouched, until the caller's entry names the M4A; nothing
// else is left in the folder.
TEST_F(AudioFileConverterTest, ARecordingBecomesAnM4AOfTheSameSpeech) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const QString source = recording(QStringLiteral("ABC.wav"));
    const auto original = AudioFiles::decodeToMono16k(source);
    ASSERT_TRUE(original.ok());

    const Converted converted = convertAndWait(source);
    ASSERT_TRUE(converted.result && converted.result->ok()) << converted.result->error().description().toStdString();
    EXPECT_TRUE(converted.resumedOnMainThread);
    const QString m4a = converted.result->value();
    EXPECT_EQ(m4a, m_dir.filePath(QStringLiteral("ABC.m4a")));
    EXPECT_EQ(folderContents(m_dir.path()), (QStringList{QStringLiteral("ABC.m4a"), QStringLiteral("ABC.wav")}));
    const auto kept = AudioFiles::decodeToMono16k(source);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value(), original.value());

    EXPECT_EQ(probe(m4a, "stream=codec_name,sample_rate,channels"),
              QStringLiteral("codec_name=aac\nsample_rate=16000\nchannels=1"));
    EXPECT_EQ(probe(m4a, "format_tags=major_brand"), QStringLiteral("TAG:major_brand=M4A"));

    const auto decoded = AudioFiles::decodeToMono16k(m4a);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    const double seconds = static_cast<double>(decoded.value().size()) / AudioFiles::kSampleRate;
    EXPECT_NEAR(seconds, 11.0, kPaddingSeconds);
    // Lined up with the original, sample for sample: the encoder's delay is not heard as a shift.
    EXPECT_GT(similarity(original.value(), decoded.value()), 0.9);
}

// The caller's thread is free while the encoder works: the conversion has not finished when the call
// returns, even for a file this small.
TEST_F(AudioFileConverterTest, ConvertsOffTheCallersThread) {
    const QString source = recording(QStringLiteral("ABC.wav"));
    Converted converted;
    QCoro::Task<> task = convert(source, converted);
    EXPECT_FALSE(converted.result.has_value());
    ASSERT_TRUE(eventually([&] { return converted.result.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(converted.result->ok());
}

struct NameCase {
    const char* source;
    const char* destination;
};

void PrintTo(const NameCase& name, std::ostream* out) {
    *out << name.source;
}

class AudioFileConverterNameTest : public AudioFileConverterTest, public ::testing::WithParamInterface<NameCase> {};

// Only the last extension goes, and a name without one keeps all of it.
TEST_P(AudioFileConverterNameTest, TheM4ATakesTheSourcesNameWithoutItsLastExtension) {
    const QString source = recording(QString::fromLatin1(GetParam().source));
    const Converted converted = convertAndWait(source);
    ASSERT_TRUE(converted.result && converted.result->ok()) << converted.result->error().description().toStdString();
    EXPECT_EQ(converted.result->value(), m_dir.filePath(QString::fromLatin1(GetParam().destination)));
    EXPECT_TRUE(folderContents(m_dir.path()).contains(QString::fromLatin1(GetParam().destination)));
    EXPECT_EQ(folderContents(m_dir.path()).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, AudioFileConverterNameTest,
                         ::testing::Values(NameCase{"ABC.wav", "ABC.m4a"}, NameCase{"a.b.wav", "a.b.m4a"},
                                           NameCase{"ABC", "ABC.m4a"}, NameCase{"take.2.WAV", "take.2.m4a"}),
                         [](const auto& instance) {
                             std::string name;
                             for (const char* c = instance.param.source; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
                             }
                             return name;
                         });

// A folder or hidden file's dots are not extensions.
TEST(AudioFileConverterDestination, OnlyTheFileNamesOwnDotCounts) {
    EXPECT_EQ(AudioFileConverter::destinationFor(QStringLiteral("/data/Rec.ordings/ABC")),
              QStringLiteral("/data/Rec.ordings/ABC.m4a"));
    EXPECT_EQ(AudioFileConverter::destinationFor(QStringLiteral("/data/.wav")), QStringLiteral("/data/.wav.m4a"));
}

// A leftover of an earlier attempt is replaced whole, never appended to or kept in part.
TEST_F(AudioFileConverterTest, ALeftoverM4AIsReplaced) {
    const QString source = recording(QStringLiteral("ABC.wav"));
    writeBytes(m_dir.filePath(QStringLiteral("ABC.m4a")), QByteArray(300000, 'x'));

    const Converted converted = convertAndWait(source);
    ASSERT_TRUE(converted.result && converted.result->ok()) << converted.result->error().description().toStdString();
    const auto decoded = AudioFiles::decodeToMono16k(converted.result->value());
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_NEAR(static_cast<double>(decoded.value().size()) / AudioFiles::kSampleRate, 11.0, kPaddingSeconds);
    EXPECT_EQ(folderContents(m_dir.path()), (QStringList{QStringLiteral("ABC.m4a"), QStringLiteral("ABC.wav")}));
}

// A recording whose sizes still say "unknown" (a crash before its last header update) converts whole.
TEST_F(AudioFileConverterTest, AStreamingHeaderIsReadToTheEnd) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const QByteArray fixture = readBytes(jfk);
    const qsizetype data = fixture.indexOf("data");
    ASSERT_GT(data, 0);
    const WavFileWriter::Header header = WavFileWriter::header(WavFileWriter::kUnknownSize);
    QByteArray streaming(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
    streaming += fixture.mid(data + 8);
    const QString source = m_dir.filePath(QStringLiteral("crashed.wav"));
    writeBytes(source, streaming);

    const Converted converted = convertAndWait(source);
    ASSERT_TRUE(converted.result && converted.result->ok()) << converted.result->error().description().toStdString();
    const auto decoded = AudioFiles::decodeToMono16k(converted.result->value());
    ASSERT_TRUE(decoded.ok());
    EXPECT_NEAR(static_cast<double>(decoded.value().size()) / AudioFiles::kSampleRate, 11.0, kPaddingSeconds);
}

// Converting an M4A "into itself" must not delete the only copy of the audio on the way.
TEST_F(AudioFileConverterTest, AnM4ASourceIsLeftAsItIs) {
    const Converted first = convertAndWait(recording(QStringLiteral("ABC.wav")));
    ASSERT_TRUE(first.result && first.result->ok());
    const QString m4a = first.result->value();
    const QByteArray before = readBytes(m4a);

    const Converted again = convertAndWait(m4a);
    ASSERT_TRUE(again.result && again.result->ok());
    EXPECT_EQ(again.result->value(), m4a);
    EXPECT_EQ(readBytes(m4a), before);
}

struct BrokenSource {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const BrokenSource& broken, std::ostream* out) {
    *out << broken.name;
}

QByteArray headerOnlyWav() {
    const WavFileWriter::Header header = WavFileWriter::header(0);
    return QByteArray(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
}

QByteArray noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    std::uint32_t seed = 11;
    for (char& byte : bytes) {
        seed = seed * 1664525U + 1013904223U;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class AudioFileConverterBrokenTest : public AudioFileConverterTest,
                                     public ::testing::WithParamInterface<BrokenSource> {};

// The WAV stays byte for byte what it was, and neither an M4A (not even the leftover of an earlier
// attempt) nor a temporary file remains; the error carries the conversion's own reason.
TEST_P(AudioFileConverterBrokenTest, FailsAndLeavesTheSourceAsItWas) {
    const QString source = m_dir.filePath(QStringLiteral("ABC.wav"));
    writeBytes(source, GetParam().bytes);
    writeBytes(m_dir.filePath(QStringLiteral("ABC.m4a")), QByteArray("left from an earlier attempt"));

    const Converted converted = convertAndWait(source);
    ASSERT_TRUE(converted.result.has_value());
    ASSERT_FALSE(converted.result->ok());
    const ConversionError& error = converted.result->error();
    EXPECT_EQ(error.kind, ConversionError::Kind::exportFailed);
    EXPECT_FALSE(error.exportDescription.isEmpty());
    EXPECT_EQ(error.description(), QStringLiteral("Audio conversion failed: ") + error.exportDescription);

    EXPECT_EQ(readBytes(source), GetParam().bytes);
    EXPECT_EQ(folderContents(m_dir.path()), QStringList{QStringLiteral("ABC.wav")});
}

INSTANTIATE_TEST_SUITE_P(Sources, AudioFileConverterBrokenTest,
                         ::testing::Values(BrokenSource{"Empty", QByteArray()},
                                           BrokenSource{"HeaderWithoutSamples", headerOnlyWav()},
                                           BrokenSource{"Noise", noise(64000)}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AudioFileConverterTest, AMissingSourceFailsWithoutLeavingAnything) {
    const Converted converted = convertAndWait(m_dir.filePath(QStringLiteral("gone.wav")));
    ASSERT_TRUE(converted.result.has_value());
    ASSERT_FALSE(converted.result->ok());
    EXPECT_EQ(converted.result->error().kind, ConversionError::Kind::exportFailed);
    EXPECT_TRUE(folderContents(m_dir.path()).isEmpty());
}

TEST(AudioFileConverterError, DescriptionsAreTheUsersTexts) {
    EXPECT_EQ((ConversionError{ConversionError::Kind::exportFailed, QStringLiteral("Disk full")}.description()),
              QStringLiteral("Audio conversion failed: Disk full"));
    EXPECT_EQ((ConversionError{ConversionError::Kind::exportSessionCreationFailed, {}}.description()),
              QStringLiteral("Failed to create audio export session"));
}

}  // namespace
