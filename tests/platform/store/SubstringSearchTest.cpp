// `contains` searches on a field with a substring index find exactly the rows Predicate::textContains
// finds (the test every search made before the index existed), whichever way the store answers them; the
// index follows every write, also those of a build that knows nothing of it, and a file without one gets
// it built from its rows.
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/PersistentModel.h"
#include "platform/store/SubstringIndex.h"
#include "support/SqliteProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// An entry with a searchable text; `indexed` false is the same record as a build without the index had it.
class Entry : public PersistentModel {
public:
    Entry(const QString& text, bool indexed) : PersistentModel(schema(indexed)) { setFieldValue(0, text); }
    QString text() const { return textField(0); }
    void setText(const QString& text) { setFieldValue(0, text); }

    static const EntitySchema& schema(bool indexed) {
        static const EntitySchema withIndex = make(FieldIndex::substring, true);
        static const EntitySchema without = make(FieldIndex::none, false);
        return indexed ? withIndex : without;
    }

private:
    static EntitySchema make(FieldIndex index, bool indexed) {
        return EntitySchema(QStringLiteral("Entry"), {{QStringLiteral("text"), FieldType::text, false, {}, index}},
                            [indexed] { return std::unique_ptr<PersistentModel>(new Entry(QString(), indexed)); });
    }
};

const QStringList kTexts{
    QStringLiteral("Call the garage about the winter tyres"),
    QStringLiteral("CALL THE GARAGE ABOUT THE WINTER TYRES"),
    QStringLiteral("Café au lait at the Élysée"),
    QStringLiteral("cafe au lait, no accents"),
    QStringLiteral("Die Straße ist lang; STRASSE in capitals; GROẞE Pläne"),
    QStringLiteral("ΣΊΣΥΦΟΣ and σίσυφος and the last ς"),
    QStringLiteral("İstanbul ıssız ISTANBUL"),
    QStringLiteral("Kelvin sign \u212A and long s \u017Fun"),
    // Letters Qt folds to вдо and აბგ (newer Unicode than SQLite's tables).
    QStringLiteral("Cyrillic вдо"),
    QStringLiteral("old forms \u1C80\u1C81\u1C82"),
    QStringLiteral("Georgian \u10D0\u10D1\u10D2"),
    QStringLiteral("Mtavruli \u1C90\u1C91\u1C92"),
    QStringLiteral("Deseret \U00010400\U00010401\U00010402 small \U00010428\U00010429\U0001042A"),
    QStringLiteral("Party 🎉🎉 tonight 😀 and a family 👨‍👩‍👧"),
    QStringLiteral("日本語の文章です。東京都"),
    QStringLiteral("中文简体内容"),
    QStringLiteral("Growth of 5% this year, 50% next"),
    QStringLiteral("snake_case and a_b and a%b"),
    QStringLiteral("It's a \"quoted\" word and a backslash \\ here"),
    QStringLiteral("abc"),
    QString(),
};

struct Query {
    const char* text;
    bool byIndex;  // whether the trigram index can answer it (else every row is read)
};

const Query kQueries[] = {
    {"winter tyres", true},  {"WINTER", true},   {"wInTeR tYrEs", true},  {"café", true},     {"CAFÉ", true},
    {"cafe", true},          {"élysée", true},   {"straße", true},        {"STRASSE", true},  {"grosse", true},
    {"größe", true},         {"ΣΊΣΥΦΟΣ", true},  {"σίσυφοσ", true},       {"istanbul", true}, {"İSTANBUL", true},
    {"ıssız", true},         {"kelvin", true},   {"\u212A", false},       {"k", false},       {"sun", true},
    {"вдо", false},          {"ВДО", false},     {"\u1C80\u1C81\u1C82", false}, {"\u10D0\u10D1\u10D2", false},
    {"\u1C90\u1C91\u1C92", false}, {"\U00010400\U00010401\U00010402", true},
    {"\U00010428\U00010429\U0001042A", true}, {"🎉🎉", false}, {"party 🎉", true},
    {"😀 and", true},        {"👨‍👩‍👧", true},      {"日本語", true},        {"東京", false},    {"文", false},
    {"5%", false},           {"5% this", true},  {"%", false},            {"_", false},       {"a_b", true},
    {"a%b", true},           {"it's", true},     {"\"quoted\"", true},    {"\"", false},      {"\\ h", true},
    {"abc", true},           {"abcd", true},     {"nothing like this", true}, {"", false},
};

class SubstringSearchTest : public ::testing::Test {
protected:
    void open(bool indexed) {
        m_store.reset();
        auto opened = ModelStore::open(path(), ModelSchema(QVersionNumber(1, 0, 0), {Entry::schema(indexed)}));
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        m_store = std::move(opened.value());
        m_indexed = indexed;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("default.store")); }
    ModelContext& context() { return m_store->mainContext(); }

    void add(const QStringList& texts) {
        for (const QString& text : texts) {
            context().insert(std::make_unique<Entry>(text, m_indexed));
        }
        ASSERT_TRUE(context().save());
    }

    const EntitySchema& schema() const { return Entry::schema(m_indexed); }
    std::vector<Entry*> entries() {
        std::vector<Entry*> all;
        // Named: a range over the value of a temporary result would outlive it.
        auto fetched = context().fetchRecords(schema(), {});
        EXPECT_TRUE(fetched) << fetched.error().description.toStdString();
        for (PersistentModel* record : fetched.value()) {
            all.push_back(static_cast<Entry*>(record));
        }
        return all;
    }
    QStringList stored() { return found({}); }
    // The texts that contain `query`, all of them for none.
    QStringList found(const std::optional<QString>& query) {
        FetchDescriptor descriptor;
        if (query) {
            descriptor.predicate = Predicate::contains(QStringLiteral("text"), *query);
        }
        auto rows = context().fetchFieldValues(schema(), descriptor, {QStringLiteral("text")});
        EXPECT_TRUE(rows) << rows.error().description.toStdString();
        QStringList texts;
        for (const QVariantList& row : rows.value()) {
            texts.push_back(row[0].toString());
        }
        return texts;
    }
    // Every query finds what the in-memory test finds among the stored texts.
    void expectSameRowsAsTheTest() {
        const QStringList all = stored();
        for (const Query& query : kQueries) {
            const QString needle = QString::fromUtf8(query.text);
            QStringList expected;
            std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                         [&](const QString& text) { return Predicate::textContains(text, needle); });
            EXPECT_EQ(found(needle), expected) << query.text;
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ModelStore> m_store;
    bool m_indexed = true;
};

TEST_F(SubstringSearchTest, EverySearchFindsTheRowsTheTextTestFinds) {
    open(true);
    ASSERT_TRUE(m_store->hasSubstringIndex(QStringLiteral("Entry"), QStringLiteral("text")));
    add(kTexts);
    for (const Query& query : kQueries) {
        EXPECT_EQ(SubstringIndex::matchExpression(QString::fromUtf8(query.text)).has_value(), query.byIndex)
            << query.text;
    }
    expectSameRowsAsTheTest();
}

TEST_F(SubstringSearchTest, TheIndexFollowsEditsDeletionsAndTheWritesOfABuildWithoutIt) {
    open(true);
    add(kTexts.mid(0, 8));
    std::vector<Entry*> all = entries();
    all[0]->setText(QStringLiteral("Winter tyres are fitted now"));
    context().remove(all[2]);
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(
        context().deleteRecords(schema(), Predicate::contains(QStringLiteral("text"), QStringLiteral("STRASSE"))));
    expectSameRowsAsTheTest();

    // An older build: the same table, no word of an index.
    open(false);
    add(kTexts.mid(8));
    all = entries();
    all[1]->setText(QStringLiteral("call the garage again"));
    context().remove(all[3]);
    ASSERT_TRUE(context().save());

    open(true);
    expectSameRowsAsTheTest();
    SqliteProbe probe(path());
    EXPECT_TRUE(probe.execute(QStringLiteral(
        "INSERT INTO \"Z_SEARCH_Entry_text\"(\"Z_SEARCH_Entry_text\") VALUES ('integrity-check')")))
        << probe.error().toStdString();
}

TEST_F(SubstringSearchTest, AFileWithoutTheIndexGetsItBuiltFromItsRows) {
    open(false);
    add(kTexts);
    SqliteProbe before(path());
    EXPECT_TRUE(before.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'Z_SEARCH%'")).empty());

    open(true);
    ASSERT_TRUE(m_store->hasSubstringIndex(QStringLiteral("Entry"), QStringLiteral("text")));
    EXPECT_EQ(found(QStringLiteral("winter")).size(), 2);
    expectSameRowsAsTheTest();
    // The rows themselves are untouched.
    EXPECT_EQ(stored(), kTexts);
}

}  // namespace
