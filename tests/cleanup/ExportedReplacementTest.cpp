/*
 * Checks how a JSON array of replacement records is read and written. Decoding is tried on
 * documents that must succeed, with the records compared as whole values, and on faulty ones,
 * where the error's kind, element index and key are compared. Date parsing has its own table
 * because its rules are stricter than a general ISO reader's. Encoding is checked on the text it
 * produces and then by decoding that text again. The tests share no state beyond a helper that
 * builds UTC times, so they can run in any order.
 */
#include "cleanup/ExportedReplacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Kind = ExportedReplacement::DecodeError::Kind;

// Time fields left out are zero, so utc(2026, 1, 15) is midnight. QDateTime equality compares
// moments, so a date read with an offset can equal one built here.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), QTimeZone::utc());
}

}  // namespace

// The second element pins the lenient parts: its keys come in another order, "id" is unknown and
// skipped, and a null "source" reads as no source. Its date, 01:30 at +01:30, is 00:00 UTC, the
// same moment as the first element's. The original text keeps its spaces and comma untouched, and
// an empty replacement is a legal value.
TEST(ExportedReplacement, DecodesTemplateAndIgnoresUnknownKeys) {
    const QByteArray json = R"([
  {
    "originalText": "gonna",
    "replacementText": "going to",
    "isEnabled": true,
    "dateAdded": "2026-01-15T00:00:00Z"
  },
  {
    "id": "8d4c", "source": null, "dateAdded": "2026-01-15T01:30:00+01:30",
    "isEnabled": false, "replacementText": "", "originalText": " Java Script , javascript"
  },
  {"originalText": "wanna", "replacementText": "want to", "isEnabled": true,
   "dateAdded": "2026-01-15T00:00:00.250Z", "source": "custom"}
])";
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    const auto decoded = ExportedReplacement::decodeArray(json);
    ASSERT_TRUE(decoded) << decoded.error().location().toStdString();
    const QList<ExportedReplacement> expected{
        {QStringLiteral("gonna"), QStringLiteral("going to"), true, utc(2026, 1, 15), std::nullopt},
        {QStringLiteral(" Java Script , javascript"), QString(), false, utc(2026, 1, 15), std::nullopt},
        {QStringLiteral("wanna"), QStringLiteral("want to"), true, utc(2026, 1, 15, 0, 0, 0, 250),
         QStringLiteral("custom")},
    };
    EXPECT_EQ(decoded.value(), expected);
    // An empty array is a success with no records, not an error.
    EXPECT_TRUE(ExportedReplacement::decodeArray("[]"));
}

TEST(ExportedReplacement, AnyFaultRejectsTheWholeFile) {
    // A bare object, without brackets: alone it serves as the top-level object fault, and wrapped
    // in brackets it is a good first element ahead of a bad one.
    const char* valid = R"({"originalText": "a", "replacementText": "b", "isEnabled": true,
                            "dateAdded": "2026-01-15T00:00:00Z"})";
    // Index -1 with an empty key marks a fault of the whole document. A bad element has a
    // zero-based index, so the 3 after one good record is at 1, and a fault inside an object also
    // names the key. Null in a required key counts as missing, as does a key in another case,
    // while a present value of another JSON type is wrongType.
    const struct {
        const char* name;
        QByteArray json;
        Kind kind;
        qsizetype index;
        const char* key;
    } cases[] = {
        {"not json", "[{", Kind::notJson, -1, ""},
        {"not utf-8 text", "\xff\xfe", Kind::notJson, -1, ""},
        {"top-level object", valid, Kind::notArray, -1, ""},
        {"element not an object", QByteArray("[") + valid + ", 3]", Kind::notObject, 1, ""},
        {"missing isEnabled", R"([{"originalText": "a", "replacementText": "b", "dateAdded": "2026-01-15T00:00:00Z"}])",
         Kind::missingKey, 0, "isEnabled"},
        {"missing dateAdded", QByteArray("[") + valid + R"(, {"originalText": "a", "replacementText": "b",
         "isEnabled": true}])",
         Kind::missingKey, 1, "dateAdded"},
        {"null originalText", R"([{"originalText": null, "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-01-15T00:00:00Z"}])",
         Kind::missingKey, 0, "originalText"},
        {"key in other case", R"([{"OriginalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-01-15T00:00:00Z"}])",
         Kind::missingKey, 0, "originalText"},
        {"isEnabled as number", R"([{"originalText": "a", "replacementText": "b", "isEnabled": 1,
         "dateAdded": "2026-01-15T00:00:00Z"}])",
         Kind::wrongType, 0, "isEnabled"},
        {"replacement as number", R"([{"originalText": "a", "replacementText": 2, "isEnabled": true,
         "dateAdded": "2026-01-15T00:00:00Z"}])",
         Kind::wrongType, 0, "replacementText"},
        {"source as number", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-01-15T00:00:00Z", "source": 4}])",
         Kind::wrongType, 0, "source"},
        {"date without zone", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-01-15T00:00:00"}])",
         Kind::invalidDate, 0, "dateAdded"},
        {"date only", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-01-15"}])",
         Kind::invalidDate, 0, "dateAdded"},
        {"impossible date", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": "2026-02-30T00:00:00Z"}])",
         Kind::invalidDate, 0, "dateAdded"},
        {"date as number", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true,
         "dateAdded": 1768435200}])",
         Kind::wrongType, 0, "dateAdded"},
    };
    for (const auto& c : cases) {
        const auto decoded = ExportedReplacement::decodeArray(c.json);
        // Stops at the first case that decodes, since the checks below need an error to read.
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.name;
        EXPECT_EQ(decoded.error().index, c.index) << c.name;
        EXPECT_EQ(decoded.error().key, QString::fromLatin1(c.key)) << c.name;
        // Only the presence of a description is checked, so its wording can change freely.
        EXPECT_FALSE(decoded.error().description().isEmpty()) << c.name;
    }
}

// Accepted dates come back as the same moment in UTC: 23:59:59 at -05:00 is 04:59:59 on the next
// day. A fraction may have one digit (.5 is 500 ms) or more than three, where .123456 is cut to
// 123 ms. A space in place of T, a point without digits, an offset without its colon, hour 24,
// month 13 and trailing text are refused.
TEST(ExportedReplacement, DatesAcceptedAndRefused) {
    const struct {
        const char* text;
        std::optional<QDateTime> date;
    } cases[] = {
        {"2026-01-15T00:00:00Z", utc(2026, 1, 15)},
        {"2026-01-15T23:59:59-05:00", utc(2026, 1, 16, 4, 59, 59)},
        {"2024-02-29T12:00:00.5Z", utc(2024, 2, 29, 12, 0, 0, 500)},
        {"2026-01-15T00:00:00.123456Z", utc(2026, 1, 15, 0, 0, 0, 123)},
        {"2026-01-15 00:00:00Z", std::nullopt},
        {"2026-01-15T00:00:00.Z", std::nullopt},
        {"2026-01-15T00:00:00+0100", std::nullopt},
        {"2026-01-15T24:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-01-15T00:00:00Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportedReplacement::parseDate(QString::fromLatin1(c.text)), c.date) << c.text;
    }
}

// The first record holds what encoding changes, an offset of one hour and a fraction of 999 ms;
// the second holds characters that JSON must escape or carry as UTF-8.
TEST(ExportedReplacement, EncodesSortedKeysWholeSecondsAndReadsBack) {
    const QList<ExportedReplacement> records{
        {QStringLiteral("post gres"), QStringLiteral("PostgreSQL"), false,
         QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0, 999), QTimeZone(3600)), QStringLiteral("dictionaryPack")},
        {QStringLiteral("\"quoted\" ünïcode\nline"), QStringLiteral("x"), true, utc(2025, 12, 31, 23, 59, 59),
         std::nullopt},
    };
    const auto encoded = ExportedReplacement::encodeArray(records);
    ASSERT_TRUE(encoded);

    const QByteArray text = *encoded;
    // Each search finds the first occurrence, which lies in the first record, the only one with a
    // source. The positions must therefore rise in alphabetical order of the keys.
    const qsizetype date = text.indexOf("\"dateAdded\"");
    const qsizetype enabled = text.indexOf("\"isEnabled\"");
    const qsizetype original = text.indexOf("\"originalText\"");
    const qsizetype replacement = text.indexOf("\"replacementText\"");
    const qsizetype source = text.indexOf("\"source\"");
    EXPECT_TRUE(date < enabled && enabled < original && original < replacement && replacement < source);
    // 10:00:00.999 less 3600 seconds is 09:00:00.999, and the fraction is cut, not rounded up to
    // 09:00:01.
    EXPECT_TRUE(text.contains("\"2026-01-15T09:00:00Z\"")) << text.toStdString();
    // The line break inside the second record's text is escaped in JSON, so a raw one can only
    // come from the layout.
    EXPECT_TRUE(text.contains('\n'));

    // Parsed with Qt's own reader, so this check does not lean on decodeArray. A record without a
    // source must leave the key out instead of writing null.
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_FALSE(array.at(1).toObject().contains(QStringLiteral("source")));

    const auto decoded = ExportedReplacement::decodeArray(text);
    ASSERT_TRUE(decoded);
    QList<ExportedReplacement> expected = records;
    // Only this date loses anything on the way; the second record's is already UTC and on a whole
    // second.
    expected[0].dateAdded = utc(2026, 1, 15, 9, 0, 0);
    EXPECT_EQ(decoded.value(), expected);
}

TEST(ExportedReplacement, RecordWithoutValidDateCannotBeEncoded) {
    // A default QDateTime is invalid, and one such record makes the whole call return nothing.
    EXPECT_FALSE(ExportedReplacement::encodeArray({{QStringLiteral("a"), QStringLiteral("b"), true, {}, {}}}));
    // An empty list still encodes, so it must stay distinct from the failure above.
    EXPECT_EQ(ExportedReplacement::encodeArray({}), std::optional<QByteArray>(QByteArray("[\n]\n")));
}
