#include "platform/base/ZipExtractor.h"
#include "support/ZipFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The unpacker shared by model downloads and updates: what it refuses outright (entries that would run
// with other rights, devices and pipes, archives beyond their bounds) and what it keeps of a file's mode.
// Names that lead out of the folder and links are refused as the update and model download tests show.

namespace {

TEST(ZipExtractor, KeepsTheOwnersRightToRunAFileAndNothingWritableByOthers) {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    ZipFixture::write(zip, {{"bin/tool", "#!/bin/sh\n", false, 0777}, {"doc/readme", "hi", false, 0666}});
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_EQ(ZipExtractor::extract(zip, out), std::nullopt);

    const QFileInfo tool(out + QStringLiteral("/bin/tool"));
    EXPECT_TRUE(tool.isExecutable());
    EXPECT_FALSE(tool.permission(QFileDevice::WriteGroup) || tool.permission(QFileDevice::WriteOther));
    const QFileInfo readme(out + QStringLiteral("/doc/readme"));
    EXPECT_FALSE(readme.isExecutable());
    EXPECT_FALSE(readme.permission(QFileDevice::WriteOther));
}

TEST(ZipExtractor, RefusesWholeArchivesThatHoldWhatNoUpdateMay) {
    const struct {
        const char* name;
        QList<ZipFixture::Entry> entries;
        ZipExtractor::Limits limits;
        const char* problem;
    } cases[] = {
        {"set-user-ID",
         {{"bin/ok", "x"}, {"bin/su", "x", false, 04755}},
         {},
         "the entry bin/su would run with another user’s rights"},
        {"set-group-ID", {{"bin/sg", "x", false, 02755}}, {}, "the entry bin/sg would run with another user’s rights"},
        {"a named pipe", {{"fifo", "", false, 0010644}}, {}, "the entry fifo is neither a file nor a folder"},
        {"more than it may hold",
         {{"a", QByteArray(3000, 'a')}, {"b", QByteArray(3000, 'b')}},
         {5000, 10},
         "the archive unpacks to more than 5000 bytes"},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {1000, 2}, "more than 2 entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("a.zip"));
        ZipFixture::write(zip, c.entries);
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const std::optional<QString> problem = ZipExtractor::extract(zip, out, c.limits);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(*problem, QString::fromUtf8(c.problem));
        if (c.limits.maximumBytes == ZipExtractor::Limits().maximumBytes) {
            EXPECT_TRUE(QDir(out).isEmpty()) << "refused before anything was written";
        } else {
            EXPECT_LE(QFileInfo(out + QStringLiteral("/b")).size(), 5000 - 3000) << "writes no more than its limit";
        }
    }
}

}  // namespace
