#include "AudioTestFiles.h"
#include "SyncWatch.h"
#include "audio/WavFileWriter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace AudioTestFiles;

namespace {

std::vector<std::int16_t> tone(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 16000.0)));
    }
    return samples;
}

// Appends `samples` in blocks of a 48 kHz device's size.
void appendInBlocks(WavFileWriter& writer, const std::vector<std::int16_t>& samples, std::size_t block = 1365) {
    for (std::size_t done = 0; done < samples.size(); done += block) {
        ASSERT_TRUE(writer.append(samples.data() + done, std::min(block, samples.size() - done)));
    }
}

// Lowers the file size limit for the scope; writes past it fail with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

}  // namespace

TEST(WavFileWriter, SmallFileByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("known.wav"));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    const std::int16_t samples[] = {1, -2, 32767, -32768};
    ASSERT_TRUE(writer.append(samples, 4));
    ASSERT_FALSE(writer.close());

    const unsigned char expected[] = {
        'R',  'I',  'F',  'F',  0x2C, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',  // RIFF, 36 + 8 bytes, WAVE
        'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00,                      // 16-byte format chunk
        0x01, 0x00, 0x01, 0x00,                                              // PCM, 1 channel
        0x80, 0x3E, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00,                      // 16000 Hz, 32000 bytes/s
        0x02, 0x00, 0x10, 0x00,                                              // block align 2, 16 bits
        'd',  'a',  't',  'a',  0x08, 0x00, 0x00, 0x00,                      // 8 bytes of samples
        0x01, 0x00, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80,
    };
    EXPECT_EQ(readAll(path), QByteArray(reinterpret_cast<const char*>(expected), sizeof expected));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(WavFileWriter, HeaderIsStreamingUntilUpdatedAndExactAfter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.wav"));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    const auto samples = tone(3000);
    appendInBlocks(writer, samples);

    QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.size(), 44 + 6000);
    EXPECT_EQ(le32At(bytes, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32At(bytes, 40), 0xFFFFFFFFu);
    const WavFileWriter::Header exact = WavFileWriter::header(0);
    EXPECT_EQ(bytes.mid(8, 32), QByteArray(reinterpret_cast<const char*>(exact.data()) + 8, 32)) << "format as always";

    ASSERT_FALSE(writer.updateHeader());
    bytes = readAll(path);
    EXPECT_EQ(le32At(bytes, 4), 36u + 6000u);
    EXPECT_EQ(le32At(bytes, 40), 6000u);
    EXPECT_EQ(writer.sampleCount(), 3000u);
}

TEST(WavFileWriter, SoxReadsBackTheSameSamples) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    const auto samples = tone(16000);
    {
        WavFileWriter writer;
        ASSERT_FALSE(writer.open(path));
        appendInBlocks(writer, samples);
        ASSERT_FALSE(writer.updateHeader());
        ASSERT_FALSE(writer.close());
    }
    EXPECT_EQ(soxInfo(path, "-r"), QStringLiteral("16000"));
    EXPECT_EQ(soxInfo(path, "-c"), QStringLiteral("1"));
    EXPECT_EQ(soxInfo(path, "-b"), QStringLiteral("16"));
    EXPECT_EQ(soxInfo(path, "-e"), QStringLiteral("Signed Integer PCM"));
    EXPECT_EQ(soxInfo(path, "-s"), QStringLiteral("16000"));
    EXPECT_EQ(soxSamples(path), samples);
}

TEST(WavFileWriter, EmptyRecordingIsAValidFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.wav"));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    ASSERT_FALSE(writer.close());
    EXPECT_FALSE(writer.close()) << "a second close does nothing";
    EXPECT_FALSE(writer.append(tone(4).data(), 4)) << "nothing to append to";

    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.size(), 44);
    EXPECT_EQ(le32At(bytes, 4), 36u);
    EXPECT_EQ(le32At(bytes, 40), 0u);
    EXPECT_EQ(soxInfo(path, "-s"), QStringLiteral("0"));
}

TEST(WavFileWriter, ReplacesWhatIsAtThePath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    writeAll(path, QByteArray(5000, 'x'));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    ASSERT_FALSE(writer.close());
    EXPECT_EQ(QFileInfo(path).size(), 44);

    // A link at the path is replaced, not written through.
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    writeAll(target, QByteArray("keep me"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_FALSE(writer.open(path));
    ASSERT_FALSE(writer.close());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("keep me"));
}

TEST(WavFileWriter, OpenFailuresCarryTheirStepAndErrno) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken/inside")));
    struct Case {
        QString path;
        WavFileError expected;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing/take.wav")), {WavFileError::Step::create, ENOENT}},
        {dir.filePath(QStringLiteral("taken")), {WavFileError::Step::removeExisting, EISDIR}},
    };
    for (const Case& c : cases) {
        WavFileWriter writer;
        EXPECT_EQ(writer.open(c.path), c.expected) << c.path.toStdString();
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_EQ((WavFileError{WavFileError::Step::create, ENOENT}).description(),
              QStringLiteral("Could not create the recording file: No such file or directory (2)"));
}

// A full disk (here: a file size limit) cuts blocks short. What reached the file stays counted in
// whole samples, a torn half sample is overwritten by the next block, and the closed file is valid.
TEST(WavFileWriter, FailedAppendsKeepTheHeaderTruthful) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.wav"));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    const auto first = tone(40);
    const auto second = std::vector<std::int16_t>(20, 1111);
    const auto third = std::vector<std::int16_t>(10, -2222);
    {
        const FileSizeLimit limit(44 + 80 + 1);
        EXPECT_TRUE(writer.append(first.data(), first.size()));
        EXPECT_FALSE(writer.append(second.data(), second.size()));
    }
    EXPECT_EQ(writer.sampleCount(), 40u);
    EXPECT_EQ(writer.failedAppendCount(), 1u);
    EXPECT_TRUE(writer.append(third.data(), third.size()));
    ASSERT_FALSE(writer.close());

    auto expected = first;
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(soxSamples(path), expected);
    EXPECT_EQ(QFileInfo(path).size(), 44 + 100);
}

// Header updates run beside the appends; the header must never claim samples the file lacks.
TEST(WavFileWriter, HeaderUpdatesBesideAppendsNeverOverstate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.wav"));
    WavFileWriter writer;
    ASSERT_FALSE(writer.open(path));
    const auto block = tone(170);
    std::atomic<bool> done{false};
    std::thread callback([&] {
        for (int i = 0; i < 3000; ++i) {
            writer.append(block.data(), block.size());
        }
        done = true;
    });
    int checks = 0;
    while (!done.load()) {
        ASSERT_FALSE(writer.updateHeader());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(44);
        const qint64 size = QFileInfo(path).size();
        ASSERT_LE(qint64{le32At(header, 40)} + 44, size);
        ++checks;
    }
    callback.join();
    ASSERT_FALSE(writer.close());
    EXPECT_GT(checks, 0);
    EXPECT_EQ(soxInfo(path, "-s"), QString::number(3000 * 170));
}

// close() puts the finished recording on the disk before it returns, as it stands at its end: final sizes,
// nothing past the last whole sample. Recognition and the history take the file from there, and a power cut
// after the dictation must not leave them one the cache never wrote. A disk that cannot write the data back
// says so only at that sync, and close() reports it; a file system that cannot sync at all is no failure.
TEST(WavFileWriter, CloseSyncsTheFinishedFileAndReportsWhatOnlyTheSyncSees) {
    struct Case {
        const char* name;
        int syncError;
        std::optional<WavFileError> expected;
    };
    const Case cases[] = {
        {"synced", 0, std::nullopt},
        {"the disk could not write it back", EIO, WavFileError{WavFileError::Step::close, EIO}},
        {"no room for the blocks the file system had put off", ENOSPC, WavFileError{WavFileError::Step::close, ENOSPC}},
        {"a file system that cannot sync", EINVAL, std::nullopt},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("synced.wav"));
    const auto samples = tone(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavFileWriter writer;
        ASSERT_FALSE(writer.open(path));
        {
            // The last block is cut short one byte into a sample: a torn half sample ends the file until close.
            const FileSizeLimit limit(44 + 6000 + 1);
            appendInBlocks(writer, samples);
            EXPECT_FALSE(writer.append(samples.data(), 10));
        }
        ASSERT_EQ(QFileInfo(path).size(), 44 + 6000 + 1);

        SyncWatch watch;
        watch.failWith(c.syncError);
        EXPECT_EQ(writer.close(), c.expected);
        const std::vector<SyncWatch::Sync> syncs = watch.syncs();
        ASSERT_EQ(syncs.size(), 1U) << "the finished recording was never synced";
        EXPECT_EQ(syncs[0].path, QFileInfo(path).canonicalFilePath().toStdString());
        const QByteArray finished = readAll(path);
        EXPECT_EQ(QByteArray::fromStdString(syncs[0].content), finished) << "synced before its last change";
        EXPECT_EQ(finished.size(), 44 + 6000);
        EXPECT_EQ(le32At(finished, 40), 6000U) << "a complete file whatever the sync said";
    }
}
