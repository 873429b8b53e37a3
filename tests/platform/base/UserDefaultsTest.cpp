/*
 * Exercises a key-value settings store kept in one JSON file, both through its own calls and
 * through the bytes on disk. The fixture gives its tests a fresh temporary folder; a test
 * typically writes through one store, then opens a second one on the same path or parses the file
 * to see what was really saved. The cases cover lookup order, type checks, change signals,
 * batches, corrupt files and threads. The last test stands outside the fixture, since it prepares
 * a folder of its own for each way the folder can be out of reach.
 */
#include "platform/base/UserDefaults.h"

#include "support/LogCapture.h"
#include "support/UnreachableFolder.h"
#include "support/Watchdog.h"
#include "support/WithoutFileOverride.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a test that must
// tell them apart has to check for the file separately.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
// recorded. The file is closed when the function returns, so a store opened afterwards finds all
// the bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.errorString().toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// gtest builds a new fixture object for each test, and with it a new temporary folder, so no
// settings pass from one test to the next. The fixture does not create defaults.json: a store
// opened on path() without an earlier write meets a missing file.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(QStringLiteral("defaults.json")); }

    // Hidden and system entries are listed too, so that a temporary file left by a save or a
    // corrupt file kept aside shows up. Sorting by name gives a fixed order to compare with.
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    // The document on disk; fails the test when it is not a JSON object.
    QJsonObject fileDocument() const {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readBytes(path()), &error);
        // ASSERT cannot be used in a function that returns a value, so after a parse error the
        // failure is recorded and the caller gets an empty object.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesAReloadByAnotherInstance) {
    // This is 9007199254740993, the first whole number a double cannot hold. A store that passed
    // integers through double would give back 9007199254740992.
    const qint64 beyondDoublePrecision = (qint64{1} << 53) + 1;
    const QString unicode = QStringLiteral(u"Grüße aus 東京 🎙 \"quoted\"\nsecond line");
    QByteArray binary;
    for (int byte = 0; byte < 256; ++byte) {
        binary.append(static_cast<char>(byte));
    }
    // With this the data holds every byte value and ends in a second zero. Treating it as a C
    // string would cut it at its first byte, and trimming the end would lose the last one.
    binary.append('\0');
    const QDateTime withMilliseconds =
        QDateTime::fromString(QStringLiteral("2024-02-29T23:59:58.789+05:30"), Qt::ISODateWithMs);
    ASSERT_TRUE(withMilliseconds.isValid());

    {
        UserDefaults writer(path());
        writer.setBool(QStringLiteral("on"), true);
        writer.setBool(QStringLiteral("off"), false);
        writer.setInteger(QStringLiteral("big"), beyondDoublePrecision);
        writer.setInteger(QStringLiteral("lowest"), std::numeric_limits<qint64>::min());
        writer.setDouble(QStringLiteral("ratio"), 0.1);
        writer.setDouble(QStringLiteral("negative"), -2.5);
        writer.setString(QStringLiteral("unicode"), unicode);
        writer.setString(QStringLiteral("empty"), QString());
        writer.setStringList(QStringLiteral("words"), {QStringLiteral(u"naïve"), QString(), QStringLiteral("x")});
        writer.setStringList(QStringLiteral("noWords"), {});
        writer.setData(QStringLiteral("blob"), binary);
        writer.setData(QStringLiteral("noBlob"), QByteArray());
        writer.setDate(QStringLiteral("when"), withMilliseconds);
    }

    // The writer is gone by now, so these values can come only from the file.
    UserDefaults reader(path());
    // Each flag is read with the opposite of its stored value as fallback, so a lost key cannot
    // pass for the right answer.
    EXPECT_TRUE(reader.boolValue(QStringLiteral("on"), false));
    EXPECT_FALSE(reader.boolValue(QStringLiteral("off"), true));
    EXPECT_EQ(reader.integer(QStringLiteral("big")), beyondDoublePrecision);
    EXPECT_EQ(reader.integer(QStringLiteral("lowest")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reader.doubleValue(QStringLiteral("ratio")), 0.1);
    EXPECT_EQ(reader.doubleValue(QStringLiteral("negative")), -2.5);
    EXPECT_EQ(reader.string(QStringLiteral("unicode")), unicode);
    // A stored empty value is not an absent one: contains() is true and the fallback stays unused.
    // The same holds below for the empty list and the empty data.
    EXPECT_TRUE(reader.contains(QStringLiteral("empty")));
    EXPECT_EQ(reader.string(QStringLiteral("empty"), QStringLiteral("fallback")), QString());
    EXPECT_EQ(reader.stringList(QStringLiteral("words")),
              (QStringList{QStringLiteral(u"naïve"), QString(), QStringLiteral("x")}));
    EXPECT_TRUE(reader.contains(QStringLiteral("noWords")));
    EXPECT_EQ(reader.stringList(QStringLiteral("noWords"), {QStringLiteral("fallback")}), QStringList());
    EXPECT_EQ(reader.data(QStringLiteral("blob")), binary);
    EXPECT_EQ(reader.data(QStringLiteral("noBlob"), QByteArrayLiteral("fallback")), QByteArray());
    const std::optional<QDateTime> when = reader.date(QStringLiteral("when"));
    ASSERT_TRUE(when.has_value());
    // Only the instant is compared, because the file keeps the time in UTC and the +05:30 offset
    // is not expected back.
    EXPECT_EQ(when->toMSecsSinceEpoch(), withMilliseconds.toMSecsSinceEpoch());

    // object() hands back the Qt type each value was stored as.
    EXPECT_EQ(reader.object(QStringLiteral("big")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(reader.object(QStringLiteral("noWords")).metaType().id(), QMetaType::QStringList);
    EXPECT_EQ(reader.object(QStringLiteral("blob")), QVariant(binary));
    EXPECT_EQ(reader.object(QStringLiteral("when")).toDateTime(), withMilliseconds);

    // The on-disk shapes other tools and later versions rely on.
    const QJsonObject document = fileDocument();
    // 23:59:58.789 at +05:30 is 18:29:58.789 in UTC. The wrapping object with its $date member is
    // what tells a date from an ordinary string, just as $data does for bytes.
    EXPECT_EQ(document.value(QStringLiteral("when")),
              QJsonValue(QJsonObject{{QStringLiteral("$date"), QStringLiteral("2024-02-29T18:29:58.789Z")}}));
    EXPECT_EQ(document.value(QStringLiteral("blob")),
              QJsonValue(QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(binary.toBase64())}}));
    EXPECT_EQ(document.value(QStringLiteral("noWords")), QJsonValue(QJsonArray()));
}

// The volume key walks through the whole order: the registered 0.5 beats the fallback 0.9, a
// stored 0.25 beats both, and removing it brings 0.5 back. contains() answers for stored values
// alone, so a registered default does not make it true.
TEST_F(UserDefaultsTest, StoredValueBeatsRegisteredDefaultWhichBeatsFallback) {
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("volume"), 0.5}, {QStringLiteral("language"), QStringLiteral("en")}});

    EXPECT_FALSE(defaults.contains(QStringLiteral("volume")));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("volume"), 0.9), 0.5);
    EXPECT_EQ(defaults.object(QStringLiteral("volume")), QVariant(0.5));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("unregistered"), 0.9), 0.9);
    EXPECT_FALSE(defaults.object(QStringLiteral("unregistered")).isValid());
    EXPECT_FALSE(defaults.date(QStringLiteral("unregistered")).has_value());
    // A registered default the reader cannot use leaves the fallback.
    EXPECT_EQ(defaults.integer(QStringLiteral("language"), 7), 7);

    defaults.setDouble(QStringLiteral("volume"), 0.25);
    EXPECT_TRUE(defaults.contains(QStringLiteral("volume")));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("volume"), 0.9), 0.25);

    defaults.remove(QStringLiteral("volume"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("volume")));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("volume"), 0.9), 0.5);

    defaults.setString(QStringLiteral("language"), QStringLiteral("de"));
    defaults.set(QStringLiteral("language"), QVariant());  // an invalid value removes the key
    EXPECT_EQ(defaults.string(QStringLiteral("language")), QStringLiteral("en"));

    // Registered defaults are never written: the file holds only what was set.
    defaults.setBool(QStringLiteral("touched"), true);
    // volume and language were both set and then removed, so touched is the one key left.
    EXPECT_EQ(fileDocument().keys(), QStringList{QStringLiteral("touched")});
    // Registered defaults belong to the store object they were given to. This second store has
    // none, so volume falls through to 0.9.
    UserDefaults reloaded(path());
    EXPECT_FALSE(reloaded.contains(QStringLiteral("language")));
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("volume"), 0.9), 0.9);

    // Registering again replaces that key's default and keeps the others; an invalid value unregisters.
    defaults.registerDefaults({{QStringLiteral("volume"), 0.75}});
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("volume")), 0.75);
    EXPECT_EQ(defaults.string(QStringLiteral("language")), QStringLiteral("en"));
    defaults.registerDefaults({{QStringLiteral("volume"), QVariant()}});
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("volume"), 0.9), 0.9);
}

// Each reader against every stored shape it must not accept: reads as the registered default when
// there is one, else the fallback. Stored shapes include what hand edits may leave behind.
TEST_F(UserDefaultsTest, StoredValueOfTheWrongTypeReadsAsTheDefault) {
    // Names the readers so that each stored shape below can list those allowed to accept it.
    enum Reader { Bool, Integer, Double, String, StringList, Data, Date };
    // One reader with its two possible answers. registered and fallback differ in every row, so
    // the result tells which of the two was used. Results are wrapped in QVariant so that a single
    // loop can compare all the types.
    struct ReaderCase {
        const char* name;
        Reader kind;
        QVariant registered;
        QVariant fallback;
        std::function<QVariant(const UserDefaults&, const QString&, const QVariant&)> read;
    };
    const auto readBool = [](const UserDefaults& d, const QString& k, const QVariant& f) {
        return QVariant(d.boolValue(k, f.toBool()));
    };
    const QDateTime registeredDate = QDateTime::fromMSecsSinceEpoch(1'000, Qt::UTC);
    const QDateTime fallbackDate = QDateTime::fromMSecsSinceEpoch(2'000, Qt::UTC);
    const ReaderCase readers[] = {
        // Both ways round, so that a wrong type decoded as either true or false shows.
        {"bool registered true", Bool, true, false, readBool},
        {"bool registered false", Bool, false, true, readBool},
        {"integer", Integer, qint64{11}, qint64{22},
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             return QVariant(d.integer(k, f.toLongLong()));
         }},
        {"double", Double, 1.5, 2.5,
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             return QVariant(d.doubleValue(k, f.toDouble()));
         }},
        {"string", String, QStringLiteral("registered"), QStringLiteral("fallback"),
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             return QVariant(d.string(k, f.toString()));
         }},
        {"string list", StringList, QStringList{QStringLiteral("registered")}, QStringList{QStringLiteral("fallback")},
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             return QVariant(d.stringList(k, f.toStringList()));
         }},
        {"data", Data, QByteArrayLiteral("registered"), QByteArrayLiteral("fallback"),
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             return QVariant(d.data(k, f.toByteArray()));
         }},
        {"date", Date, registeredDate, fallbackDate,
         [](const UserDefaults& d, const QString& k, const QVariant& f) {
             // An empty optional becomes an invalid QVariant, which equals neither expected date,
             // so a reader that gives up instead of falling back fails the comparison.
             const std::optional<QDateTime> value = d.date(k, f.toDateTime());
             return value ? QVariant(*value) : QVariant();
         }},
    };

    // One JSON value and the readers that may take it. The integer 7, for instance, suits both
    // Integer and Double, while an empty accepting list means that every reader must turn the
    // value down.
    struct StoredCase {
        const char* name;
        const char* json;
        std::vector<Reader> accepting;
    };
    const StoredCase stored[] = {
        {"true", "true", {Bool}},
        {"false", "false", {Bool}},
        {"integer", "7", {Integer, Double}},
        {"integer one", "1", {Integer, Double}},
        {"double", "-2.5", {Integer, Double}},
        {"string", "\"true\"", {String}},
        {"numeric string", "\"42\"", {String}},
        {"string list", "[\"a\", \"b\"]", {StringList}},
        {"empty list", "[]", {StringList}},
        {"mixed array", "[\"a\", 1]", {}},
        {"null", "null", {}},
        {"plain object", "{\"x\": 1}", {}},
        {"data", "{\"$data\": \"AAE=\"}", {Data}},
        {"data that is not base64", "{\"$data\": \"!!not base64!!\"}", {}},
        {"data with an extra member", "{\"$data\": \"AAE=\", \"x\": 1}", {}},
        {"date", "{\"$date\": \"2024-01-02T03:04:05.678Z\"}", {Date}},
        {"date that is not a date", "{\"$date\": \"yesterday\"}", {}},
        {"date as a number", "{\"$date\": 1700000000}", {}},
    };

    // Each shape goes into the document twice, for example as "with:null" and "without:null". Only
    // the "with:" keys get a registered default later, so both ways of falling back are checked on
    // the same stored value.
    QByteArray json = "{";
    for (const StoredCase& value : stored) {
        json += QByteArray("\"with:") + value.name + "\": " + value.json + ",";
        json += QByteArray("\"without:") + value.name + "\": " + value.json + ",";
    }
    // Drops the comma after the last entry, which JSON does not allow.
    json.chop(1);
    json += "}";
    writeBytes(path(), json);
    const QJsonObject original = fileDocument();
    // Two cases with the same name would share their keys and one would go untested; the 18 shapes
    // must give 36 keys.
    ASSERT_EQ(original.size(), 2 * static_cast<qsizetype>(std::size(stored)));

    UserDefaults defaults(path());
    for (const ReaderCase& reader : readers) {
        QVariantMap registered;
        for (const StoredCase& value : stored) {
            registered.insert(QStringLiteral("with:") + QLatin1String(value.name), reader.registered);
        }
        // The store is shared by all the readers. Registering again replaces the defaults of the
        // previous reader, so the "with:" keys always answer with the type now being tested.
        defaults.registerDefaults(registered);

        for (const StoredCase& value : stored) {
            // Pairs that are meant to work are skipped, as this test is about refusals only.
            if (std::ranges::find(value.accepting, reader.kind) != value.accepting.end()) {
                continue;
            }
            SCOPED_TRACE(std::string(reader.name) + " reader, stored " + value.name);
            const QString name = QLatin1String(value.name);
            EXPECT_EQ(reader.read(defaults, QStringLiteral("with:") + name, reader.fallback), reader.registered);
            EXPECT_EQ(reader.read(defaults, QStringLiteral("without:") + name, reader.fallback), reader.fallback);
            // Being unreadable for this reader does not make the value absent: the key still
            // counts as stored.
            EXPECT_TRUE(defaults.contains(QStringLiteral("without:") + name));
        }
    }

    // Shapes no reader understands are not ours to drop: a rewrite keeps them as they were.
    defaults.setBool(QStringLiteral("rewrite"), true);
    QJsonObject rewritten = fileDocument();
    // The extra key was there just to force a save. Without it the document must equal the one
    // written by hand, including the null, the mixed array and the malformed dates and data.
    rewritten.remove(QStringLiteral("rewrite"));
    EXPECT_EQ(rewritten, original);
}

TEST_F(UserDefaultsTest, NumbersInterconvertAndDoublesTruncateTowardZero) {
    struct Case {
        const char* json;
        qint64 asInteger;
        double asDouble;
    };
    const qint64 fallback = -99;
    // Fractions are cut off, not rounded: 2.9 gives 2 and -2.9 gives -2. 9007199254740993 stays
    // exact as an integer, while the nearest double is 9007199254740992. -9.3e18 lies below the
    // smallest qint64, about -9.22e18, so the integer reader uses the fallback -99, a number that
    // no row gives by conversion.
    const Case cases[] = {
        {"2.9", 2, 2.9},
        {"-2.9", -2, -2.9},
        {"0.5", 0, 0.5},
        {"-0.5", 0, -0.5},
        {"7", 7, 7.0},
        {"9007199254740993", 9007199254740993, 9007199254740992.0},
        {"1e300", fallback, 1e300},  // no integer can hold it
        {"-9.3e18", fallback, -9.3e18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeBytes(path(), QByteArray("{\"n\": ") + c.json + "}");
        const UserDefaults defaults(path());
        EXPECT_EQ(defaults.integer(QStringLiteral("n"), fallback), c.asInteger);
        EXPECT_EQ(defaults.doubleValue(QStringLiteral("n"), -1.0), c.asDouble);
    }
}

TEST_F(UserDefaultsTest, SetStoresSupportedVariantsAndRefusesTheRestWithoutChangingTheValue) {
    // A value handed to set() and what becomes of it. An invalid expected marks a refusal, and the
    // loop below uses it to choose between the two sets of checks.
    struct Case {
        const char* name;
        QVariant value;
        QVariant expected;  // what object() reads afterwards; invalid when the set is refused
    };
    // Whole numbers of any width come back as qint64: 4'000'000'000 is too large for a signed
    // 32-bit integer but fits there. Unsigned values are accepted up to 9223372036854775807, the
    // largest qint64, and refused above it. A list is taken only when all its entries are strings.
    const Case cases[] = {
        {"int", QVariant(int{-3}), QVariant(qint64{-3})},
        {"uint", QVariant(uint{4'000'000'000u}), QVariant(qint64{4'000'000'000})},
        {"largest unsigned that fits", QVariant(qulonglong{std::numeric_limits<qint64>::max()}),
         QVariant(std::numeric_limits<qint64>::max())},
        {"float", QVariant(0.5f), QVariant(0.5)},
        {"list of strings", QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}),
         QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
        {"unsigned too large", QVariant(std::numeric_limits<qulonglong>::max()), QVariant()},
        {"NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant()},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), QVariant()},
        {"list with a number", QVariant(QVariantList{QStringLiteral("a"), 1}), QVariant()},
        {"map", QVariant(QVariantMap{{QStringLiteral("a"), 1}}), QVariant()},
        {"url", QVariant(QUrl(QStringLiteral("https://example.com"))), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults(path());
        // The file is carried over from case to case, so k is put back to a known value first. The
        // observer is connected after this, which keeps the reset out of the count.
        defaults.setString(QStringLiteral("k"), QStringLiteral("before"));
        int changes = 0;
        QObject::connect(&defaults, &UserDefaults::valueChanged, [&changes] { ++changes; });
        LogCapture log("com.quelvox.app.UserDefaults");

        defaults.set(QStringLiteral("k"), c.value);

        if (c.expected.isValid()) {
            EXPECT_EQ(defaults.object(QStringLiteral("k")), c.expected);
            // A second store on the same path shows that the value was already saved when set()
            // returned.
            EXPECT_EQ(UserDefaults(path()).object(QStringLiteral("k")), c.expected);
            EXPECT_EQ(changes, 1);
        } else {
            // A refusal must leave both the value in memory and the one in the file alone, send no
            // signal and log one warning that names the key.
            EXPECT_EQ(defaults.string(QStringLiteral("k")), QStringLiteral("before"));
            EXPECT_EQ(UserDefaults(path()).string(QStringLiteral("k")), QStringLiteral("before"));
            EXPECT_EQ(changes, 0);
            ASSERT_EQ(log.warnings().size(), 1);
            EXPECT_TRUE(log.warnings().front().contains(QStringLiteral("\"k\"")));
        }
    }

    // An invalid date is no date: the key goes away rather than storing garbage.
    UserDefaults defaults(path());
    // The last case above was refused, so k still holds "before" and there is something for the
    // invalid date to remove.
    defaults.setDate(QStringLiteral("k"), QDateTime());
    EXPECT_FALSE(defaults.contains(QStringLiteral("k")));
    EXPECT_FALSE(UserDefaults(path()).contains(QStringLiteral("k")));
}

// A hand-edited or runaway list costs every reader its whole length: lists read up to their limits,
// the rest is ignored with one log line, and the file keeps all of it.
TEST_F(UserDefaultsTest, ListsAreReadWithinTheirLimitsAndTheFileKeepsTheRest) {
    // stored is a function, so the list of 200'000 entries is built only when its case runs.
    // readCount is what the reader returns, which may be less than what the file holds.
    struct Case {
        const char* name;
        std::function<QJsonArray()> stored;
        qsizetype readCount;
        bool logged;
    };
    // Builds distinct entries by padding the index on the left, so that 7 becomes "www7". An index
    // with more digits than length is kept whole, so long lists have no duplicates either.
    const auto words = [](qsizetype count, qsizetype length = 4) {
        QJsonArray array;
        for (qsizetype i = 0; i < count; ++i) {
            array.append(QString::number(i).rightJustified(length, u'w'));
        }
        return array;
    };
    const Case cases[] = {
        {"a short list", [&] { return words(3); }, 3, false},
        {"exactly the limit", [&] { return words(UserDefaults::kMaxListEntries); }, UserDefaults::kMaxListEntries,
         false},
        {"two hundred thousand entries", [&] { return words(200'000); }, UserDefaults::kMaxListEntries, true},
        {"one entry too long",
         [&] {
             QJsonArray array = words(2);
             // Four entries are stored: two short ones, this one a character over the limit, and
             // one exactly at the limit. Only the one over the limit is left out, which makes
             // three.
             array.insert(1, QString(UserDefaults::kMaxListValueLength + 1, u'x'));
             array.append(QString(UserDefaults::kMaxListValueLength, u'y'));
             return array;
         },
         3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonArray stored = c.stored();
        writeBytes(path(), QJsonDocument(QJsonObject{{QStringLiteral("FillerWords"), stored}}).toJson());
        LogCapture log;
        UserDefaults defaults(path());
        const QStringList read = defaults.stringList(QStringLiteral("FillerWords"));
        EXPECT_EQ(read.size(), c.readCount);
        for (const QString& word : read) {
            EXPECT_LE(word.size(), UserDefaults::kMaxListValueLength);
        }
        EXPECT_EQ(read.value(0), stored.first().toString());
        (void)defaults.stringList(QStringLiteral("FillerWords"));
        // The list has been read twice by now, yet the warning may appear only once; otherwise a
        // setting that is read often would fill the log.
        EXPECT_EQ(log.warnings().filter(QStringLiteral("The list FillerWords is read up to")).size(), c.logged ? 1 : 0);
        // Another setting's change writes the list back whole.
        defaults.setBool(QStringLiteral("isSoundEnabled"), false);
        EXPECT_EQ(fileDocument().value(QStringLiteral("FillerWords")).toArray().size(), stored.size());
    }
}

TEST_F(UserDefaultsTest, ValueChangedFiresOncePerRealChangeAfterTheValueIsSaved) {
    UserDefaults defaults(path());
    QStringList changed;
    QStringList seenOnDisk;
    // The slot opens a second store to read the file at the moment of the signal. If the signal
    // were sent before the save, the old value would be recorded here.
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&](const QString& key) {
        changed.append(key);
        seenOnDisk.append(UserDefaults(path()).object(key).toString());
    });

    // Registering a default is no change and sends no signal. Neither does storing an equal value
    // again, removing a key that is already gone, or setting an invalid value for a key that was
    // never there, so the ten calls after this one give five signals.
    defaults.registerDefaults({{QStringLiteral("a"), QStringLiteral("registered")}});
    defaults.setString(QStringLiteral("a"), QStringLiteral("1"));
    defaults.setString(QStringLiteral("a"), QStringLiteral("1"));
    defaults.setString(QStringLiteral("a"), QStringLiteral("2"));
    // The data starts with a zero byte, so the value seen on disk is right only if its length is
    // respected.
    defaults.setData(QStringLiteral("b"), QByteArrayLiteral("\0x"));
    defaults.setData(QStringLiteral("b"), QByteArrayLiteral("\0x"));
    defaults.setStringList(QStringLiteral("c"), {QStringLiteral("x")});
    defaults.setStringList(QStringLiteral("c"), {QStringLiteral("x")});
    defaults.remove(QStringLiteral("a"));
    defaults.remove(QStringLiteral("a"));
    defaults.set(QStringLiteral("never"), QVariant());

    EXPECT_EQ(changed, (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("a")}));
    // Each observer already finds the new value in the file (removal: the key is gone from it).
    EXPECT_EQ(seenOnDisk, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("\0x"),
                                       QStringLiteral("x"), QString()}));
}

TEST_F(UserDefaultsTest, ABatchIsSavedWholeOrNotAtAll) {
    UserDefaults defaults(path());
    defaults.setInteger(QStringLiteral("count"), 1);
    defaults.setDouble(QStringLiteral("seconds"), 2.5);
    defaults.setString(QStringLiteral("day"), QStringLiteral("2026-03-29"));
    QStringList changed;
    QList<QJsonObject> onDisk;
    // Takes a copy of the whole file at each signal, to show how much of the batch had been saved
    // by then.
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&](const QString& key) {
        changed.append(key);
        onDisk.append(fileDocument());
    });

    // seconds gets the 2.5 it already has and so sends no signal, while the invalid value removes
    // day. Four entries therefore make three changes.
    defaults.setValues({{QStringLiteral("count"), qint64{2}},
                        {QStringLiteral("seconds"), 2.5},
                        {QStringLiteral("day"), QVariant()},
                        {QStringLiteral("flag"), true}});

    // One save: the first observer already finds every value of the batch in the file.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("count"), QStringLiteral("day"), QStringLiteral("flag")}));
    ASSERT_FALSE(onDisk.isEmpty());
    // This copy was taken at the signal for count. Had the values been saved one at a time, day
    // would still be in it and flag would be missing.
    EXPECT_EQ(onDisk.first().value(QStringLiteral("count")).toInteger(), 2);
    EXPECT_FALSE(onDisk.first().contains(QStringLiteral("day")));
    EXPECT_TRUE(onDisk.first().value(QStringLiteral("flag")).toBool());

    // A value the store cannot hold refuses the whole batch.
    changed.clear();
    LogCapture log;
    defaults.setValues({{QStringLiteral("count"), qint64{3}}, {QStringLiteral("seconds"), qQNaN()}});
    EXPECT_TRUE(changed.isEmpty());
    // The 3 would have been accepted alone. Because the NaN beside it is refused, count stays 2 in
    // the file and in memory.
    EXPECT_EQ(UserDefaults(path()).integer(QStringLiteral("count")), 2);
    EXPECT_EQ(defaults.integer(QStringLiteral("count")), 2);
}

TEST_F(UserDefaultsTest, ObserveCallsBackForItsKeyOnlyWhileTheContextLives) {
    UserDefaults defaults(path());
    int aCalls = 0;
    int bCalls = 0;
    // Created on the heap so that the test can delete it halfway and see the callback stop.
    auto* context = new QObject;
    defaults.observe(QStringLiteral("a"), context, [&] {
        ++aCalls;
        EXPECT_EQ(defaults.integer(QStringLiteral("a")), 1);
    });
    QObject other;
    defaults.observe(QStringLiteral("b"), &other, [&] { ++bCalls; });

    // "ab" begins with "a" but is another key, so an observer that matched by prefix would be
    // called here.
    defaults.setInteger(QStringLiteral("ab"), 1);
    defaults.setInteger(QStringLiteral("a"), 1);
    defaults.setInteger(QStringLiteral("a"), 1);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);

    delete context;
    // A callback that outlived its context would be caught twice: aCalls would rise to 2, and its
    // own check would find 2 instead of 1. The observer of b has a context that is still alive and
    // must go on working.
    defaults.setInteger(QStringLiteral("a"), 2);
    defaults.setInteger(QStringLiteral("b"), 2);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 1);
}

TEST_F(UserDefaultsTest, RemovingThePersistentDomainDeletesTheFileSignalsEveryKeyAndWritesNothingAfter) {
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("theme"), QStringLiteral("Taps")}});
    defaults.setString(QStringLiteral("theme"), QStringLiteral("Claps"));
    defaults.setBool(QStringLiteral("hasCompletedOnboarding"), true);
    ASSERT_TRUE(QFile::exists(path()));
    QStringList changed;
    QStringList seenByObservers;
    // Each observer reads its key back during the signal, when the stored values must already be
    // gone. theme then answers with the registered "Taps", and the key without a registered
    // default gives "(absent)".
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&](const QString& key) {
        changed << key;
        seenByObservers << defaults.string(key, QStringLiteral("(absent)"));
    });

    EXPECT_TRUE(defaults.removePersistentDomain());

    EXPECT_FALSE(QFile::exists(path()));
    // The order of the signals is not part of the check, so the keys are sorted before they are
    // compared.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (QStringList{QStringLiteral("hasCompletedOnboarding"), QStringLiteral("theme")}));
    // Observers already read the fresh state: registered defaults still answer, the rest is gone.
    EXPECT_TRUE(seenByObservers.contains(QStringLiteral("Taps")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("hasCompletedOnboarding")));

    // Whatever the process still does, the erased file does not come back.
    defaults.setBool(QStringLiteral("hasCompletedOnboarding"), true);
    // The value is kept in memory, so the running process goes on as usual, but the folder must
    // stay empty, hidden files included.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(UserDefaultsTest, MissingFileIsAFirstRunAndTheFirstSetCreatesFolderAndFile) {
    const QString nested = m_dir.filePath(QStringLiteral("config/com.quelvox.app/defaults.json"));
    LogCapture log("com.quelvox.app.UserDefaults");
    UserDefaults defaults(nested);
    defaults.registerDefaults({{QStringLiteral("n"), qint64{5}}});
    EXPECT_EQ(defaults.integer(QStringLiteral("n")), 5);
    EXPECT_FALSE(defaults.contains(QStringLiteral("n")));
    // Opening the store, registering defaults and reading create nothing; the file waits for the
    // first set.
    EXPECT_FALSE(QFile::exists(nested));

    // Every set leaves a complete, parseable file and nothing else in the folder.
    for (qint64 n = 0; n < 20; ++n) {
        defaults.setInteger(QStringLiteral("n"), n);
        const QJsonDocument document = QJsonDocument::fromJson(readBytes(nested));
        ASSERT_TRUE(document.isObject()) << "after set " << n;
        // The fallback -1 is outside the range 0 to 19, so a missing or mistyped value cannot be
        // taken for the right one.
        EXPECT_EQ(document.object().value(QStringLiteral("n")).toInteger(-1), n);
        EXPECT_EQ(QDir(QFileInfo(nested).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("defaults.json")});
    }
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(defaults.setAside()) << "a first run has nothing to tell";
    EXPECT_FALSE(UserDefaults(nested).setAside());
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideIntactAndTheStoreStartsFromDefaults) {
    // Contents that are not a JSON object. Valid JSON of another kind, such as an array or a
    // string, counts as corrupt too, and so does an empty file, which is not treated like a
    // missing one.
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The secret stands in for dictated vocabulary: it must not leak into the log.
    const Case cases[] = {
        {"garbage bytes", QByteArrayLiteral("\x89PNG\0\xff\xfe secret-vocabulary \0\x01")},
        {"a JSON array", QByteArrayLiteral("[\"secret-vocabulary\", 1]")},
        {"truncated JSON", QByteArrayLiteral("{\"vocabulary\": [\"secret-vocabulary\", \"tr")},
        {"a JSON string", QByteArrayLiteral("\"secret-vocabulary\"")},
        {"an empty file", QByteArray()},
    };
    // The kept name is the old one plus local details of the moment as eight and six digits, as in
    // defaults.json.corrupt-20240229-235958.
    const QRegularExpression keptName(QStringLiteral("^defaults\\.json\\.corrupt-\\d{8}-\\d{6}$"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so the one file found in it later must be the one
        // kept from this case.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        writeBytes(file, c.bytes);
        LogCapture log("com.quelvox.app.UserDefaults");

        UserDefaults defaults(file);
        defaults.registerDefaults({{QStringLiteral("vocabulary"), QStringList{QStringLiteral("default")}}});

        EXPECT_FALSE(defaults.contains(QStringLiteral("vocabulary")));
        EXPECT_EQ(defaults.stringList(QStringLiteral("vocabulary")), QStringList{QStringLiteral("default")});
        EXPECT_FALSE(QFile::exists(file));
        const QStringList kept = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(keptName.match(kept.front()).hasMatch()) << kept.front().toStdString();
        EXPECT_EQ(readBytes(dir.filePath(kept.front())), c.bytes);
        // What the app tells the user: where the file now is.
        ASSERT_TRUE(defaults.setAside());
        EXPECT_EQ(defaults.setAside()->keptAsPath, dir.filePath(kept.front()));
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings().front().contains(kept.front()));
        EXPECT_FALSE(log.everything().contains(QStringLiteral("secret"))) << log.everything().toStdString();

        // With the corrupt file out of the way, saving works again under the usual name. The
        // folder then holds two files, the new one and the kept one, whose bytes must not change.
        defaults.setString(QStringLiteral("language"), QStringLiteral("de"));
        EXPECT_EQ(UserDefaults(file).string(QStringLiteral("language")), QStringLiteral("de"));
        EXPECT_EQ(readBytes(dir.filePath(kept.front())), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST_F(UserDefaultsTest, EarlierKeptFilesAreNeverReplacedByALaterOne) {
    // Taken names for this second and the next few, so the new one needs a counter whatever the clock does.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Each file contains its own name, so a file that was replaced or swapped with another is
    // noticed.
    for (int second = 0; second < 5; ++second) {
        const QString name =
            path() + QStringLiteral(".corrupt-") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        writeBytes(name, "earlier " + name.toUtf8());
        taken.append(name);
    }
    writeBytes(path(), "not json");

    UserDefaults defaults(path());

    for (const QString& name : taken) {
        EXPECT_EQ(readBytes(name), "earlier " + name.toUtf8());
    }
    const QStringList entries = folderEntries();
    ASSERT_EQ(entries.size(), taken.size() + 1);
    // Taking the known names out of the listing leaves the one file the store added.
    QStringList added = entries;
    for (const QString& name : taken) {
        added.removeAll(QFileInfo(name).fileName());
    }
    ASSERT_EQ(added.size(), 1);
    // As the name for the current second is taken, the new one must end in a further dash and
    // number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^defaults\\.json\\.corrupt-\\d{8}-\\d{6}-\\d+$"))
                    .match(added.front())
                    .hasMatch())
        << added.front().toStdString();
    EXPECT_EQ(readBytes(m_dir.filePath(added.front())), "not json");
}

TEST_F(UserDefaultsTest, CorruptFileThatCannotBeKeptAsideIsNeverOverwritten) {
    // A name so long that the kept-aside name exceeds the file system's limit, while the name itself
    // (and an atomic save to it) still works: the rename fails for everyone, root included.
    const QString longName = QString(230, QLatin1Char('d')) + QStringLiteral(".json");
    // The name has 235 characters. The suffix of a kept file, such as .corrupt-20000101-000000,
    // adds 24, which makes 259 and passes the common limit of 255.
    const QString file = m_dir.filePath(longName);
    {
        // A file with a name of the same length tries out both assumptions first: an atomic save
        // must work and the longer rename must fail. Where either does not hold, the situation
        // cannot be produced and the test is skipped.
        const QString probe = m_dir.filePath(QString(230, QLatin1Char('p')) + QStringLiteral(".json"));
        QSaveFile save(probe);
        if (!save.open(QIODevice::WriteOnly) || save.write("{}") != 2 || !save.commit()) {
            GTEST_SKIP() << "this file system cannot save to a " << longName.size() << "-character name";
        }
        if (QFile::rename(probe, probe + QStringLiteral(".corrupt-20000101-000000"))) {
            GTEST_SKIP() << "this file system accepts names longer than 255 characters";
        }
        // The folder listing is compared at the end, so the probe must not stay behind.
        QFile::remove(probe);
    }
    const QByteArray corrupt = QByteArrayLiteral("{\"only copy\": tru");
    writeBytes(file, corrupt);
    LogCapture log("com.quelvox.app.UserDefaults");

    UserDefaults defaults(file);
    defaults.registerDefaults({{QStringLiteral("language"), QStringLiteral("en")}});
    EXPECT_EQ(defaults.string(QStringLiteral("language")), QStringLiteral("en"));
    int changes = 0;
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&changes] { ++changes; });

    defaults.setString(QStringLiteral("language"), QStringLiteral("de"));
    defaults.setBool(QStringLiteral("other"), true);
    defaults.remove(QStringLiteral("other"));

    // The store still works in memory and tells observers about changes...
    EXPECT_EQ(defaults.string(QStringLiteral("language")), QStringLiteral("de"));
    // Setting language, setting other and removing other make the three changes, signalled
    // although none of them reaches the disk.
    EXPECT_EQ(changes, 3);
    // ...but the file and its folder are exactly as they were, and the problem was reported once.
    ASSERT_TRUE(defaults.setAside());
    // An empty path next to a filled setAside() is how the store says that the corrupt file could
    // not be moved.
    EXPECT_TRUE(defaults.setAside()->keptAsPath.isEmpty()) << "it stays where it is";
    EXPECT_EQ(readBytes(file), corrupt);
    EXPECT_EQ(folderEntries(), QStringList{longName});
    EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(UserDefaultsTest, BackgroundReadersAndConcurrentWritersSeeConsistentState) {
    UserDefaults defaults(path());
    constexpr qint64 kWrites = 100;
    std::atomic<bool> done = false;
    std::atomic<bool> wentBackwards = false;
    // The counter is only ever raised, so a value below the last one seen would mean that the
    // reader got an outdated state. Before the first write it reads the fallback -1. The list key
    // is never set and adds a second kind of reader to the contention.
    std::thread reader([&] {
        qint64 last = -1;
        while (!done) {
            const qint64 value = defaults.integer(QStringLiteral("main:counter"), -1);
            if (value < last) {
                wentBackwards = true;
            }
            last = value;
            defaults.stringList(QStringLiteral("worker:list"));
        }
    });
    std::thread writer([&] {
        for (qint64 n = 0; n < kWrites; ++n) {
            // The two writers use different keys, so neither may overwrite the other, and a key
            // missing at the end means that a save dropped a change.
            defaults.setInteger(QStringLiteral("worker:%1").arg(n), n);
        }
    });
    for (qint64 n = 0; n < kWrites; ++n) {
        defaults.setInteger(QStringLiteral("main:counter"), n);
        defaults.setInteger(QStringLiteral("main:%1").arg(n), n);
    }
    // The reader is stopped only after both writers have finished, so it overlaps with all their
    // writes. It must be joined before the store is destroyed.
    writer.join();
    done = true;
    reader.join();

    EXPECT_FALSE(wentBackwards);
    // Whatever order the two writers' saves landed in, the file ends up holding every change.
    const QJsonObject document = fileDocument();
    // 100 keys from each writer and the shared counter make 201, and the counter ends at 99.
    EXPECT_EQ(document.size(), 2 * kWrites + 1);
    EXPECT_EQ(document.value(QStringLiteral("main:counter")).toInteger(), kWrites - 1);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("defaults.json")});
}

}  // namespace

// Settings in a folder whose names cannot be looked at are not a first run: the file may be there, whole.
// The store starts from the defaults, says so, and writes nothing over what the folder holds.
TEST(UserDefaultsUnreachableTest, AFolderThatCannotBeLookedIntoIsToldAndNeverWrittenTo) {
    for (const UnreachableFolder& fault : UnreachableFolder::all()) {
        SCOPED_TRACE(fault.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("com.quelvox.app"));
        const QString file = folder + QStringLiteral("/defaults.json");
        const QByteArray stored = QByteArrayLiteral(R"({"hasCompletedOnboarding": true})");
        // Only this kind of fault has a real file behind it, written before access is taken away.
        // For the others, makeAt() gets a path where nothing exists yet.
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeBytes(file, stored);
        }
        ASSERT_TRUE(fault.makeAt(folder));
        {
            // This object and the watchdog last until the end of the block, and the store is
            // destroyed before them. The fault is undone and the folder examined only after all
            // three are gone.
            const WithoutFileOverride asUser;
            const Watchdog watchdog(fault.name, std::chrono::seconds(20));
            UserDefaults defaults(file);
            ASSERT_TRUE(defaults.setAside());
            EXPECT_TRUE(defaults.setAside()->keptAsPath.isEmpty());
            // The reason must contain the system's own text for the error, so that the user learns
            // why the folder could not be read.
            EXPECT_TRUE(defaults.setAside()->reason.contains(QString::fromLocal8Bit(std::strerror(fault.error))))
                << defaults.setAside()->reason.toStdString();
            // The file prepared for the permission case says true. Reading false shows that the
            // store began from its defaults and did not take anything from the file.
            EXPECT_FALSE(defaults.boolValue(QStringLiteral("hasCompletedOnboarding")));
            defaults.setBool(QStringLiteral("hasCompletedOnboarding"), false);
            EXPECT_FALSE(defaults.boolValue(QStringLiteral("hasCompletedOnboarding")));
        }
        UnreachableFolder::undoAt(folder);
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            // The set above stored false in memory; the file must still hold its original bytes,
            // with nothing new beside it.
            EXPECT_EQ(readBytes(file), stored);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("defaults.json")});
        } else {
            // Without a prepared file, the check is that the store left nothing next to the
            // folder's own name.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("com.quelvox.app")});
        }
    }
}
