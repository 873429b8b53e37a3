#include "HistoryStoreFixture.h"
#include "platform/base/DateFormatter.h"
#include "ui/history/HistoryExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using Entry = HistoryExporter::Entry;

DateFormatter& usDates() {
    static DateFormatter dates(DateFormatter::Style::medium, DateFormatter::Style::shortStyle,
                               QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    return dates;
}

QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC);
}

struct ExportCase {
    const char* name;
    ExportFormat format;
    std::vector<Entry> entries;
    QByteArray expected;
};

TEST(HistoryExporter, WritesTheFormatsByteForByte) {
    const ExportCase cases[] = {
        {"TextBlocksNewestFirst",
         ExportFormat::txt,
         {{QStringLiteral("one"), at(2, 9, 5), 1}, {QStringLiteral("two\nlines"), at(1, 14, 30), 2}},
         QByteArray("[Jan 2, 2026, 9:05\xe2\x80\xaf"
                    "AM] one\n\n[Jan 1, 2026, 2:30\xe2\x80\xaf"
                    "PM] two\nlines")},
        {"TextOfNothing", ExportFormat::txt, {}, QByteArray()},
        {"CsvOfNothingIsTheHeader", ExportFormat::csv, {}, QByteArray("Date,Duration,Words,Text")},
        {"CsvEmptyText",
         ExportFormat::csv,
         {{QString(), at(3, 0, 0), 2}},
         QByteArray("Date,Duration,Words,Text\n\"Jan 3, 2026, 12:00\xe2\x80\xaf"
                    "AM\",2.0,0,\"\"")},
        {"CsvQuotesCommasAndLineBreaks",
         ExportFormat::csv,
         {{QStringLiteral("\""), at(3, 1, 0), 3.46},
          {QStringLiteral("say \"hi\", then\nleave  now"), at(2, 1, 0), 0.04}},
         QByteArray("Date,Duration,Words,Text\n"
                    "\"Jan 3, 2026, 1:00\xe2\x80\xaf"
                    "AM\",3.5,1,\"\"\"\"\n"
                    "\"Jan 2, 2026, 1:00\xe2\x80\xaf"
                    "AM\",0.0,5,\"say \"\"hi\"\", then\nleave  now\"")},
        {"TextIsUtf8WithoutMark",
         ExportFormat::txt,
         {{QStringLiteral("café ✓"), at(4, 23, 59), 0}},
         QByteArray("[Jan 4, 2026, 11:59\xe2\x80\xaf"
                    "PM] caf\xc3\xa9 \xe2\x9c\x93")},
    };
    for (const ExportCase& c : cases) {
        EXPECT_EQ(HistoryExporter::contents(c.format, c.entries, usDates()), c.expected) << c.name;
    }
    EXPECT_EQ(HistoryExporter::suggestedFileName(ExportFormat::txt), QStringLiteral("Quelvox History.txt"));
    EXPECT_EQ(HistoryExporter::suggestedFileName(ExportFormat::csv), QStringLiteral("Quelvox History.csv"));
}

TEST(HistoryExporter, DurationsKeepAPointWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QByteArray csv =
        HistoryExporter::contents(ExportFormat::csv, {{QStringLiteral("x"), at(1, 0, 0), 2.25}}, usDates());
    QLocale::setDefault(saved);
    EXPECT_TRUE(csv.endsWith(",2.2,1,\"x\"") || csv.endsWith(",2.3,1,\"x\"")) << csv.toStdString();
}

class HistoryExportStoreTest : public HistoryStoreFixture {};

// The export holds the whole history, whatever the list shows, newest first.
TEST_F(HistoryExportStoreTest, ReadsEveryEntryNewestFirst) {
    add(QStringLiteral("middle"), at(2, 0, 0));
    add(QStringLiteral("newest"), at(3, 0, 0), TranscriptionStatus::pending);
    add(QStringLiteral("oldest"), at(1, 0, 0), TranscriptionStatus::failed);
    save();
    const auto entries = HistoryExporter::allEntries(context());
    ASSERT_TRUE(entries);
    QStringList texts;
    for (const Entry& entry : entries.value()) {
        texts << entry.text;
    }
    ASSERT_EQ(texts, (QStringList{"newest", "middle", "oldest"}));
    EXPECT_EQ(entries.value()[0].timestamp, at(3, 0, 0));
}

TEST(HistoryExporter, WritesWholeOrReportsWhy) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Quelvox History.txt"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous export");
    }
    EXPECT_EQ(HistoryExporter::write(QByteArray("new"), target), std::nullopt);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("new"));

    const auto missingFolder = HistoryExporter::write(QByteArray("x"), dir.filePath(QStringLiteral("gone/file.csv")));
    ASSERT_TRUE(missingFolder);
    EXPECT_FALSE(missingFolder->isEmpty());

    // A folder where the file should be: nothing is replaced, and the reason is given.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    const auto taken = HistoryExporter::write(QByteArray("x"), dir.filePath(QStringLiteral("taken.csv")));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.csv"))).isDir());
}

}  // namespace
