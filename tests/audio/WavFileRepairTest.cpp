/*
 * Checks that WavFileRepair recognises a recording whose header sizes do not match the file, makes
 * them exact, and leaves other files alone. The crash tests copy a file while a real WavFileWriter
 * still has it open, then inspect the copy, repair it and read it back with sox. The remaining
 * tests feed in intact files, files that are no WAV, a missing path and things that are not plain
 * files, and compare bytes before and after. Opening, closing, updating and repairing return an
 * error or nothing, so ASSERT_FALSE there means success, while append() returns true on success.
 */
#include "AudioTestFiles.h"
#include "audio/WavFileRepair.h"
#include "audio/WavFileWriter.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace AudioTestFiles;

namespace {

// Multiples of 7, so a lost or shifted sample shows up in a comparison. `first` continues an
// earlier run: 3000 samples end at 2999 * 7 = 20993, and a run with first = 3000 starts at 21000.
// From index 4682 on, the value wraps in 16 bits: 32774 becomes -32762.
std::vector<std::int16_t> ascendingSamples(std::size_t count, int first = 0) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>((first + static_cast<int>(i)) * 7);
    }
    return samples;
}

// A recording abandoned mid-way: the file as it stands on disk while the writer still has it open,
// which is what a crash leaves behind.
class CrashedRecording : public ::testing::Test {
protected:
    QString copyWhileOpen(const QString& name) {
        const QString copy = m_dir.filePath(name);
        // QFile::copy() refuses to overwrite, so an older copy has to go first.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(m_path, copy));
        return copy;
    }

    // Declared first because m_path is built from it; destruction runs in reverse, so the writer
    // is gone before the folder is deleted.
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("recording.wav"));
    WavFileWriter m_writer;
};

}  // namespace

TEST_F(CrashedRecording, BeforeAnyHeaderUpdateReadersTakeItAsStreamingAndRepairMakesItExact) {
    ASSERT_FALSE(m_writer.open(m_path));
    const auto samples = ascendingSamples(5000);
    ASSERT_TRUE(m_writer.append(samples.data(), samples.size()));
    const QString crashed = copyWhileOpen(QStringLiteral("crashed.wav"));

    EXPECT_EQ(soxSamples(crashed), samples) << "sox reads a length-unknown file to its end";

    const auto found = WavFileRepair::inspect(crashed);
    EXPECT_EQ(found.status, WavFileRepair::Status::sizesDisagree);
    // The header gives no length here, so the count has to come from the file: 10000 bytes after
    // the header, 2 per frame.
    EXPECT_EQ(found.frameCount, 5000u);
    EXPECT_EQ(found.declaredDataBytes, WavFileWriter::kUnknownSize);
    EXPECT_EQ(found.sampleRate, 16000u);
    EXPECT_EQ(found.channels, 1u);

    ASSERT_FALSE(WavFileRepair::repair(crashed));
    // The original gets its final header only now, after the copy was taken, and so serves as the
    // model for the repaired one.
    ASSERT_FALSE(m_writer.close());
    EXPECT_EQ(readAll(crashed), readAll(m_path)) << "repaired exactly as a clean close would have written it";
    EXPECT_EQ(WavFileRepair::inspect(crashed).status, WavFileRepair::Status::intact);
}

TEST_F(CrashedRecording, AfterAPeriodicUpdateReadersGetTheUpdatedPartAndRepairTheRest) {
    ASSERT_FALSE(m_writer.open(m_path));
    const auto early = ascendingSamples(3000);
    const auto late = ascendingSamples(1500, 3000);
    ASSERT_TRUE(m_writer.append(early.data(), early.size()));
    ASSERT_FALSE(m_writer.updateHeader());
    ASSERT_TRUE(m_writer.append(late.data(), late.size()));
    const QString crashed = copyWhileOpen(QStringLiteral("crashed.wav"));

    // The header was last updated at 3000 samples, so it declares 6000 bytes while 9000 are in the
    // file. sox goes by the header; inspect() must count the later 1500 as well.
    EXPECT_EQ(soxInfo(crashed, "-s"), QStringLiteral("3000"));
    const auto found = WavFileRepair::inspect(crashed);
    EXPECT_EQ(found.status, WavFileRepair::Status::sizesDisagree);
    EXPECT_EQ(found.frameCount, 4500u);

    ASSERT_FALSE(WavFileRepair::repair(crashed));
    auto all = early;
    all.insert(all.end(), late.begin(), late.end());
    EXPECT_EQ(soxSamples(crashed), all);
}

TEST_F(CrashedRecording, TornLastSampleIsCut) {
    ASSERT_FALSE(m_writer.open(m_path));
    const auto samples = ascendingSamples(801);
    ASSERT_TRUE(m_writer.append(samples.data(), samples.size()));
    const QString crashed = copyWhileOpen(QStringLiteral("torn.wav"));
    // The first byte of a sample that never finished.
    QFile file(crashed);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\x34", 1);
    file.close();

    // 1603 bytes of data hold 801 whole samples and one odd byte, which the repair cuts off: 44 +
    // 1602 remain.
    EXPECT_EQ(WavFileRepair::inspect(crashed).frameCount, 801u);
    ASSERT_FALSE(WavFileRepair::repair(crashed));
    EXPECT_EQ(QFileInfo(crashed).size(), 44 + 1602);
    EXPECT_EQ(soxSamples(crashed), samples);
}

TEST_F(CrashedRecording, RightAfterOpenItRepairsToAnEmptyRecording) {
    ASSERT_FALSE(m_writer.open(m_path));
    const QString crashed = copyWhileOpen(QStringLiteral("empty.wav"));

    const auto found = WavFileRepair::inspect(crashed);
    EXPECT_EQ(found.status, WavFileRepair::Status::sizesDisagree);
    EXPECT_EQ(found.frameCount, 0u);
    ASSERT_FALSE(WavFileRepair::repair(crashed));
    const QByteArray bytes = readAll(crashed);
    // The RIFF size leaves out its own first 8 bytes, so a bare 44-byte header declares 36.
    EXPECT_EQ(le32At(bytes, 4), 36u);
    EXPECT_EQ(le32At(bytes, 40), 0u);
}

TEST(WavFileRepair, LeavesIntactFilesAlone) {
    QTemporaryDir dir;

    // Ours, closed cleanly.
    const QString ours = dir.filePath(QStringLiteral("ours.wav"));
    {
        // No close() here: leaving the block destroys the writer, and that alone must leave exact
        // sizes behind.
        WavFileWriter writer;
        ASSERT_FALSE(writer.open(ours));
        const auto samples = ascendingSamples(321);
        ASSERT_TRUE(writer.append(samples.data(), samples.size()));
    }
    // Written by another program.
    const QString fromSox = dir.filePath(QStringLiteral("sox.wav"));
    // 0.1 s at 16000 Hz is 1600 frames. With two channels a frame takes 4 bytes, so counting
    // samples instead of frames would give 3200.
    ASSERT_EQ(runSox(QStringLiteral("sox"),
                     {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                      QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), fromSox, QStringLiteral("synth"),
                      QStringLiteral("0.1"), QStringLiteral("sine"), QStringLiteral("440")})
                  .exitCode,
              0);
    // A data chunk followed by another chunk: its declared size is right although the file goes on.
    const QString trailing = dir.filePath(QStringLiteral("trailing.wav"));
    QByteArray withList = readAll(ours);
    // The length is passed because the chunk contains zero bytes, at which a plain C string would
    // end.
    withList.append("LIST\x04\x00\x00\x00INFO", 12);
    // The RIFF size must cover the added chunk: 44 + 642 + 12 - 8 = 690, or 0x02B2. Setting the
    // two low bytes is enough, as the upper two are already zero at this size.
    const quint32 riff = static_cast<quint32>(withList.size() - 8);
    withList[4] = static_cast<char>(riff & 0xFF);
    withList[5] = static_cast<char>((riff >> 8) & 0xFF);
    writeAll(trailing, withList);

    const std::pair<QString, std::uint64_t> cases[] = {{ours, 321}, {fromSox, 1600}, {trailing, 321}};
    for (const auto& [path, frames] : cases) {
        const QByteArray before = readAll(path);
        const auto found = WavFileRepair::inspect(path);
        EXPECT_EQ(found.status, WavFileRepair::Status::intact) << path.toStdString();
        EXPECT_EQ(found.frameCount, frames) << path.toStdString();
        // An intact file is a success with nothing to do, not an error.
        EXPECT_FALSE(WavFileRepair::repair(path));
        EXPECT_EQ(readAll(path), before) << path.toStdString();
    }
}

TEST(WavFileRepair, SkipsWhatIsNoRecording) {
    QTemporaryDir dir;
    QByteArray validHeader;
    {
        const QString path = dir.filePath(QStringLiteral("valid.wav"));
        WavFileWriter writer;
        ASSERT_FALSE(writer.open(path));
        ASSERT_FALSE(writer.close());
        validHeader = readAll(path);
    }
    QByteArray notWave = validHeader;
    notWave.replace(8, 4, "AVI ");
    // The header cut at 30 bytes ends within the format chunk's content, which starts at byte 20.
    // The last case keeps the "fmt " name and then declares 65535 bytes in a file of 20.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty file", QByteArray()},
        {"text", QByteArray("hello, this is not audio at all, just words")},
        {"RIFF of another form", notWave},
        {"cut inside the header", validHeader.left(30)},
        {"format chunk claiming more than the file", validHeader.left(16) + QByteArray("\xff\xff\x00\x00", 4)},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = dir.filePath(QStringLiteral("broken.wav"));
        writeAll(path, bytes);
        EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::notWav) << name;
        // The code is 0 because the content was rejected and no system call failed; the missing
        // file below carries its errno.
        EXPECT_EQ(WavFileRepair::repair(path), (WavFileError{WavFileError::Step::notWav, 0})) << name;
        EXPECT_EQ(readAll(path), bytes) << name << " is left untouched";
    }

    const QString missing = dir.filePath(QStringLiteral("missing.wav"));
    const auto found = WavFileRepair::inspect(missing);
    EXPECT_EQ(found.status, WavFileRepair::Status::unreadable);
    EXPECT_EQ(found.errorCode, ENOENT);
    EXPECT_EQ(WavFileRepair::repair(missing), (WavFileError{WavFileError::Step::read, ENOENT}));
}

// Only a plain file with no other name is opened: a pipe would block the caller until someone writes
// to it, and a write through a link would reach a file outside the recordings.
TEST(WavFileRepair, OpensNothingButAPlainFileOfItsOwn) {
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.wav"));
    QByteArray cutOff;
    {
        WavFileWriter writer;
        ASSERT_FALSE(writer.open(outside));
        const auto samples = ascendingSamples(4000);
        ASSERT_TRUE(writer.append(samples.data(), samples.size()));
        cutOff = readAll(outside);  // still "length unknown": a repair would rewrite its header
        ASSERT_FALSE(writer.close());
    }
    // close() has just made the sizes exact, so the unfinished bytes are put back. With an intact
    // file, a repair that went through a link would have nothing to change and would go unnoticed.
    writeAll(outside, cutOff);
    const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
    // Each function creates its object at the given path. They return void because ASSERT macros
    // need that, and a failure inside ends only the function, not the test.
    const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
        {"a pipe", [&](const QString& path) { ASSERT_EQ(::mkfifo(encoded(path).constData(), 0600), 0); }},
        {"a folder", [&](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"a symbolic link", [&](const QString& path) { ASSERT_TRUE(QFile::link(outside, path)); }},
        {"a second name of a file outside",
         [&](const QString& path) { ASSERT_EQ(::link(encoded(outside).constData(), encoded(path).constData()), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("odd.wav"));
        make(path);
        {
            const Watchdog watchdog(name, std::chrono::seconds(10));
            EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::notAFile);
            EXPECT_EQ(WavFileRepair::repair(path), (WavFileError{WavFileError::Step::notAFile, 0}));
        }
        // Both links lead to this file, so a repair that followed one would show here as a changed
        // header.
        EXPECT_EQ(readAll(outside), cutOff);
        // The name must be free again for the next case. isDir() follows links, so links are
        // sorted out and go to QFile::remove(), which deletes the name and leaves the file outside
        // in place.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            QDir().rmdir(path);
        } else {
            QFile::remove(path);
        }
    }
}
