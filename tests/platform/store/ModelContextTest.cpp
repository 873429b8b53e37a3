#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/NoteRecord.h"
#include "support/SqliteProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

// A second entity, so a save's change list can name more than one.
class TagRecord : public PersistentModel {
public:
    explicit TagRecord(const QString& label) : PersistentModel(schema()) { setFieldValue(0, label); }
    static const EntitySchema& schema() {
        static const EntitySchema entity(QStringLiteral("Tag"), {{QStringLiteral("label"), FieldType::text}},
                                         [] { return std::unique_ptr<PersistentModel>(new TagRecord(QString())); });
        return entity;
    }
};

// A record type the store was not opened with.
class StrayRecord : public PersistentModel {
public:
    StrayRecord() : PersistentModel(schema()) {}
    static const EntitySchema& schema() {
        static const EntitySchema entity(QStringLiteral("Stray"), {{QStringLiteral("x"), FieldType::text}},
                                         [] { return std::unique_ptr<PersistentModel>(new StrayRecord()); });
        return entity;
    }
};

// Counts emissions and keeps each one's arguments.
template <typename... Args>
struct Emissions {
    template <typename Sender, typename Signal>
    Emissions(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, [this](Args... args) { seen.push_back(std::make_tuple(args...)); });
    }
    int count() const { return static_cast<int>(seen.size()); }
    std::vector<std::tuple<Args...>> seen;
};

QDateTime at(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QStringList titles(const std::vector<NoteRecord*>& notes) {
    QStringList result;
    for (const NoteRecord* note : notes) {
        result.push_back(note->title());
    }
    return result;
}

class ModelContextTest : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    void reopen() {
        m_store.reset();
        auto opened =
            ModelStore::open(path(), ModelSchema(QVersionNumber(1, 0, 0), {NoteRecord::schema(), TagRecord::schema()}));
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        m_store = std::move(opened.value());
    }

    QString path() const { return m_dir.filePath(QStringLiteral("default.store")); }
    ModelContext& context() { return m_store->mainContext(); }

    NoteRecord* addNote(const QString& title, qint64 rank = 0) {
        auto* note = context().insert(std::make_unique<NoteRecord>(title));
        note->setRank(rank);
        return note;
    }

    std::vector<NoteRecord*> fetchAll() {
        auto fetched = context().fetch<NoteRecord>({.sortBy = {{QStringLiteral("title")}}});
        EXPECT_TRUE(fetched) << fetched.error().description.toStdString();
        return fetched ? fetched.value() : std::vector<NoteRecord*>{};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ModelStore> m_store;
};

}  // namespace

TEST_F(ModelContextTest, EveryFieldTypeSurvivesCloseAndReopen) {
    auto* full = addNote(QStringLiteral("Ünïcode ✓ 'quoted'"), -42);
    full->setCreated(at(1'705'309'200'123));  // milliseconds must survive the REAL column
    full->setScore(0.1 + 0.2);
    full->setPinned(true);
    full->setComment(QStringLiteral(""));  // present but empty is not absent
    full->setWeight(-1.5e-300);
    const QUuid fullId = full->id();

    auto* sparse = addNote(QString());
    sparse->setCreated(at(-4'095));  // before the epoch, and not exact in binary: reading must round
    sparse->setRank(std::numeric_limits<qint64>::min());
    ASSERT_TRUE(context().save());
    reopen();

    const auto notes = fetchAll();
    ASSERT_EQ(notes.size(), 2u);
    const NoteRecord* readSparse = notes[0];
    const NoteRecord* readFull = notes[1];
    EXPECT_EQ(readFull->id(), fullId);
    EXPECT_EQ(readFull->title(), QStringLiteral("Ünïcode ✓ 'quoted'"));
    EXPECT_EQ(readFull->created(), at(1'705'309'200'123));
    EXPECT_EQ(readFull->created().toMSecsSinceEpoch(), 1'705'309'200'123);
    EXPECT_EQ(readFull->score(), 0.1 + 0.2);
    EXPECT_EQ(readFull->rank(), -42);
    EXPECT_TRUE(readFull->pinned());
    EXPECT_EQ(readFull->comment(), std::optional<QString>(QStringLiteral("")));
    EXPECT_EQ(readFull->weight(), std::optional<double>(-1.5e-300));

    EXPECT_EQ(readSparse->title(), QString());
    EXPECT_EQ(readSparse->created(), at(-4'095));
    EXPECT_EQ(readSparse->rank(), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(readSparse->pinned());
    EXPECT_EQ(readSparse->comment(), std::nullopt);
    EXPECT_EQ(readSparse->weight(), std::nullopt);

    SqliteProbe probe(path());
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT id FROM Note WHERE rank = -42")).toString(),
              fullId.toString(QUuid::WithoutBraces));
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT typeof(title) FROM Note WHERE rank != -42")).toString(),
              QStringLiteral("text"));
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT created FROM Note WHERE rank = -42")).toDouble(), 1'705'309'200.123);
}

TEST_F(ModelContextTest, RefusedValuesLeaveTheRecordUnchanged) {
    auto* note = addNote(QStringLiteral("n"));
    note->setScore(2.5);
    note->setScore(std::nan(""));  // SQLite would store NaN as NULL in a NOT NULL column
    EXPECT_EQ(note->score(), 2.5);
    note->setCreated(QDateTime());  // a required date cannot become absent
    EXPECT_TRUE(note->created().isValid());
    ASSERT_TRUE(context().save());
}

TEST_F(ModelContextTest, EachRowIsOneObjectAndUnsavedEditsWin) {
    auto* inserted = addNote(QStringLiteral("first"));
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(inserted->persistentId().has_value());

    auto once = fetchAll();
    auto twice = fetchAll();
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once.front(), inserted);  // the inserted object itself, not a copy
    EXPECT_EQ(twice, once);

    once.front()->setTitle(QStringLiteral("edited, not saved"));
    const auto edited = fetchAll();
    ASSERT_EQ(edited.size(), 1u) << "the edited row is not fetched";
    EXPECT_EQ(edited.front()->title(), QStringLiteral("edited, not saved"));

    // A clean object follows a change another writer saved to its row.
    context().rollback();
    SqliteProbe probe(path());
    ASSERT_TRUE(probe.execute(QStringLiteral("UPDATE Note SET title = 'from outside'")));
    Emissions<> changed(inserted, &PersistentModel::changed);
    const auto changedOutside = fetchAll();
    ASSERT_EQ(changedOutside.size(), 1u) << "the row changed outside is not fetched";
    EXPECT_EQ(changedOutside.front()->title(), QStringLiteral("from outside"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ModelContextTest, FetchSeesTheSavedStoreOnly) {
    auto* kept = addNote(QStringLiteral("kept"));
    auto* doomed = addNote(QStringLiteral("doomed"));
    ASSERT_TRUE(context().save());

    addNote(QStringLiteral("unsaved"));
    context().remove(doomed);
    EXPECT_TRUE(doomed->isDeleted());
    EXPECT_EQ(titles(fetchAll()), (QStringList{QStringLiteral("doomed"), QStringLiteral("kept")}));
    EXPECT_EQ(context().count<NoteRecord>().value(), 2);

    ASSERT_TRUE(context().save());
    EXPECT_EQ(titles(fetchAll()), (QStringList{QStringLiteral("kept"), QStringLiteral("unsaved")}));
    EXPECT_EQ(doomed->title(), QStringLiteral("doomed"));  // still a valid object after its row is gone
    EXPECT_FALSE(kept->isDeleted());

    // A removed unsaved record never reaches the store.
    context().remove(addNote(QStringLiteral("never")));
    EXPECT_FALSE(context().hasChanges());
}

struct FetchCase {
    const char* name;
    std::function<FetchDescriptor()> descriptor;
    QStringList expected;
};

void PrintTo(const FetchCase& fetchCase, std::ostream* out) {
    *out << fetchCase.name;
}

class ModelContextFetch : public ModelContextTest, public ::testing::WithParamInterface<FetchCase> {
protected:
    void SetUp() override {
        ModelContextTest::SetUp();
        struct Row {
            const char* title;
            qint64 rank;
            bool pinned;
            double score;
            std::optional<QString> comment;
        };
        const Row rows[] = {
            {"Growth of 5% this year", 3, false, 1.0, QStringLiteral("x")},
            {"growth of 5 percent", 1, false, -2.0, std::nullopt},
            {"a_b literal", 2, true, 0.5, QStringLiteral("y")},
            {"axb no underscore", 0, false, 3.0, std::nullopt},
            {"it's quoted", 5, false, 0.0, QStringLiteral("x")},
            {"ÄPFEL und Birnen", 4, false, 2.0, std::nullopt},
        };
        qint64 created = 1'000;
        for (const Row& row : rows) {
            auto* note = addNote(QString::fromUtf8(row.title), row.rank);
            note->setPinned(row.pinned);
            note->setScore(row.score);
            note->setComment(row.comment);
            note->setCreated(at(created += 1'000));
            if (row.rank == 2) {
                s_underscoreId = note->id();
            }
        }
        ASSERT_TRUE(context().save());
    }

public:
    static QUuid s_underscoreId;
};

QUuid ModelContextFetch::s_underscoreId;

TEST_P(ModelContextFetch, ReturnsTheMatchingRowsInOrder) {
    const FetchDescriptor descriptor = GetParam().descriptor();
    auto fetched = context().fetch<NoteRecord>(descriptor);
    ASSERT_TRUE(fetched) << fetched.error().description.toStdString();
    EXPECT_EQ(titles(fetched.value()), GetParam().expected);
    if (!descriptor.limit && descriptor.offset == 0 && !descriptor.afterPersistentId) {
        EXPECT_EQ(context().count<NoteRecord>(descriptor.predicate).value(), GetParam().expected.size());
    }
}

namespace {
using Cmp = Predicate::Comparison;
const SortDescriptor kByRank{QStringLiteral("rank")};
const SortDescriptor kByRankDescending{QStringLiteral("rank"), SortDescriptor::Order::descending};
QString qs(const char* text) {
    return QString::fromUtf8(text);
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    ModelContext, ModelContextFetch,
    ::testing::Values(
        FetchCase{"PercentIsLiteral",
                  [] { return FetchDescriptor{.predicate = Predicate::contains(qs("title"), qs("5%"))}; },
                  {qs("Growth of 5% this year")}},
        FetchCase{"UnderscoreIsLiteral",
                  [] { return FetchDescriptor{.predicate = Predicate::contains(qs("title"), qs("a_b"))}; },
                  {qs("a_b literal")}},
        FetchCase{"QuoteIsLiteral",
                  [] { return FetchDescriptor{.predicate = Predicate::contains(qs("title"), qs("it's"))}; },
                  {qs("it's quoted")}},
        FetchCase{"ContainsFoldsCaseBeyondAscii",
                  [] { return FetchDescriptor{.predicate = Predicate::contains(qs("title"), qs("äpfel"))}; },
                  {qs("ÄPFEL und Birnen")}},
        FetchCase{"ContainsIgnoresCase",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::contains(qs("title"), qs("GROWTH")),
                                             .sortBy = {kByRank}};
                  },
                  {qs("growth of 5 percent"), qs("Growth of 5% this year")}},
        FetchCase{"EqualNullMatchesAbsent",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::equal(qs("comment"), QVariant()),
                                             .sortBy = {kByRank}};
                  },
                  {qs("axb no underscore"), qs("growth of 5 percent"), qs("ÄPFEL und Birnen")}},
        FetchCase{"NotEqualKeepsAbsent",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::notEqual(qs("comment"), qs("x")),
                                             .sortBy = {kByRank}};
                  },
                  {qs("axb no underscore"), qs("growth of 5 percent"), qs("a_b literal"), qs("ÄPFEL und Birnen")}},
        FetchCase{"IsNotNull",
                  [] { return FetchDescriptor{.predicate = Predicate::isNotNull(qs("comment")), .sortBy = {kByRank}}; },
                  {qs("a_b literal"), qs("Growth of 5% this year"), qs("it's quoted")}},
        FetchCase{"OrOfBoolAndReal",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::equal(qs("pinned"), true) ||
                                                          Predicate::compare(qs("score"), Cmp::less, 0),
                                             .sortBy = {kByRank}};
                  },
                  {qs("growth of 5 percent"), qs("a_b literal")}},
        FetchCase{"NotAndRange",
                  [] {
                      return FetchDescriptor{.predicate = !Predicate::compare(qs("rank"), Cmp::greaterOrEqual, 2) &&
                                                          Predicate::compare(qs("rank"), Cmp::lessOrEqual, 1),
                                             .sortBy = {kByRankDescending}};
                  },
                  {qs("growth of 5 percent"), qs("axb no underscore")}},
        FetchCase{"DateComparison",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::compare(qs("created"), Cmp::greater, at(5'000)),
                                             .sortBy = {kByRank}};
                  },
                  {qs("ÄPFEL und Birnen"), qs("it's quoted")}},
        FetchCase{"UuidEquality",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::equal(
                                                 qs("id"), QVariant::fromValue(ModelContextFetch::s_underscoreId))};
                  },
                  {qs("a_b literal")}},
        FetchCase{"IsInMatchesListedValuesOnly",
                  [] {
                      return FetchDescriptor{
                          .predicate = Predicate::isIn(qs("rank"), {qint64{5}, qint64{0}, qint64{9}}),
                          .sortBy = {kByRank}};
                  },
                  {qs("axb no underscore"), qs("it's quoted")}},
        FetchCase{"IsInNeverMatchesAbsent",
                  [] {
                      return FetchDescriptor{.predicate = Predicate::isIn(qs("comment"), {qs("y"), qs("z")})};
                  },
                  {qs("a_b literal")}},
        FetchCase{"IsInEmptyListMatchesNothing",
                  [] { return FetchDescriptor{.predicate = Predicate::isIn(qs("title"), {})}; },
                  {}},
        FetchCase{"SortThenLimitAndOffset",
                  [] { return FetchDescriptor{.sortBy = {kByRankDescending}, .limit = 2, .offset = 1}; },
                  {qs("ÄPFEL und Birnen"), qs("Growth of 5% this year")}},
        FetchCase{"OffsetWithoutLimit",
                  [] { return FetchDescriptor{.sortBy = {{qs("created")}}, .offset = 4}; },
                  {qs("it's quoted"), qs("ÄPFEL und Birnen")}},
        // A read in pieces goes on from the last record it had, in save order (records are numbered from 1
        // as saved); what else it asks for applies too.
        FetchCase{"AfterARecordInSaveOrder",
                  [] { return FetchDescriptor{.afterPersistentId = 2}; },
                  {qs("a_b literal"), qs("axb no underscore"), qs("it's quoted"), qs("ÄPFEL und Birnen")}},
        FetchCase{"AfterARecordWithAConditionAndALimit",
                  [] {
                      return FetchDescriptor{
                          .predicate = Predicate::equal(qs("pinned"), false), .limit = 2, .afterPersistentId = 2};
                  },
                  {qs("axb no underscore"), qs("it's quoted")}},
        FetchCase{"TiesKeepSaveOrder",
                  [] {
                      return FetchDescriptor{
                          .predicate = Predicate::equal(qs("pinned"), false), .sortBy = {{qs("pinned")}}, .limit = 3};
                  },
                  {qs("Growth of 5% this year"), qs("growth of 5 percent"), qs("axb no underscore")}}),
    [](const ::testing::TestParamInfo<FetchCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(ModelContextTest, MalformedRequestsFailWithoutReachingSqlite) {
    addNote(QStringLiteral("only"));
    ASSERT_TRUE(context().save());
    const FetchDescriptor bad[] = {
        {.predicate = Predicate::equal(QStringLiteral("title\" OR 1=1 --"), QStringLiteral("x"))},
        {.predicate = Predicate::equal(QStringLiteral("Z_PK"), 1)},
        {.sortBy = {{QStringLiteral("title; DROP TABLE Note")}}},
        {.predicate = Predicate::contains(QStringLiteral("rank"), QStringLiteral("1"))},
        {.predicate =
             Predicate::compare(QStringLiteral("created"), Predicate::Comparison::less, QStringLiteral("today"))},
        {.predicate = Predicate::equal(QStringLiteral("rank"), 1.5)},
        {.predicate = Predicate::equal(QStringLiteral("id"), QStringLiteral("not-a-uuid"))},
        {.predicate = Predicate::isIn(QStringLiteral("id"), {QStringLiteral("not-a-uuid")})},
        {.predicate = Predicate::isIn(QStringLiteral("rank"), {qint64{1}, QVariant()})},
        {.sortBy = {{QStringLiteral("rank")}}, .afterPersistentId = 1},
    };
    for (const FetchDescriptor& descriptor : bad) {
        auto fetched = context().fetch<NoteRecord>(descriptor);
        ASSERT_FALSE(fetched);
        EXPECT_EQ(fetched.error().kind, ModelError::Kind::invalidRequest);
        EXPECT_EQ(fetched.error().sqliteCode, 0);
    }
    auto stray = context().fetch<StrayRecord>();
    ASSERT_FALSE(stray);
    EXPECT_EQ(stray.error().kind, ModelError::Kind::invalidRequest);
    EXPECT_EQ(fetchAll().size(), 1u);

    // Inserting a record of an unknown entity fails the save as a whole.
    context().insert(std::make_unique<StrayRecord>());
    addNote(QStringLiteral("waits"));
    EXPECT_FALSE(context().save());
    EXPECT_EQ(fetchAll().size(), 1u);
}

TEST_F(ModelContextTest, FailedSaveWritesNothingKeepsEveryChangeAndCanBeRetried) {
    auto* edited = addNote(QStringLiteral("edited"));
    auto* guarded = addNote(QStringLiteral("guarded"));
    ASSERT_TRUE(context().save());

    SqliteProbe probe(path());
    // Deletions run last in a save, so the insertion and the edit are already written when this fires.
    ASSERT_TRUE(
        probe.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Note WHEN OLD.title = 'guarded' "
                                     "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END")));
    edited->setRank(7);
    auto* added = addNote(QStringLiteral("added"));
    context().remove(guarded);
    Emissions<ModelChanges> saved(&context(), &ModelContext::didSave);

    auto result = context().save();

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ModelError::Kind::storeFailure);
    EXPECT_EQ(result.error().sqliteCode, SQLITE_CONSTRAINT_TRIGGER);
    EXPECT_EQ(result.error().description, QStringLiteral("deletion refused"));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT COUNT(*) FROM Note")).toLongLong(), 2);
    EXPECT_EQ(probe.scalar(QStringLiteral("SELECT rank FROM Note WHERE title = 'edited'")).toLongLong(), 0);
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(edited->rank(), 7);
    EXPECT_TRUE(edited->hasChanges());
    EXPECT_FALSE(added->persistentId().has_value());
    EXPECT_TRUE(guarded->isDeleted());

    ASSERT_TRUE(probe.execute(QStringLiteral("DROP TRIGGER refuse")));
    ASSERT_TRUE(context().save());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(probe
                  .scalar(QStringLiteral("SELECT group_concat(title || ':' || rank, ',') FROM (SELECT * FROM Note "
                                         "ORDER BY Z_PK)"))
                  .toString(),
              QStringLiteral("edited:7,added:0"));
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(added->persistentId().has_value());
}

TEST_F(ModelContextTest, SaveFailsWhileAnotherConnectionHoldsTheWriteLock) {
    addNote(QStringLiteral("waiting"));
    SqliteProbe probe(path());
    ASSERT_TRUE(probe.execute(QStringLiteral("BEGIN IMMEDIATE")));

    auto result = context().save();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().sqliteCode & 0xff, SQLITE_BUSY);
    EXPECT_FALSE(result.error().description.isEmpty());
    EXPECT_TRUE(context().hasChanges());

    ASSERT_TRUE(probe.execute(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(context().save());
    EXPECT_EQ(fetchAll().size(), 1u);
}

TEST_F(ModelContextTest, DidSaveReportsWhatEachSaveWrote) {
    auto* edited = addNote(QStringLiteral("edited"));
    auto* removed = addNote(QStringLiteral("removed"));
    auto* untouched = addNote(QStringLiteral("untouched"));
    ASSERT_TRUE(context().save());

    std::vector<ModelChanges> reports;
    QObject::connect(&context(), &ModelContext::didSave,
                     [&](const ModelChanges& changes) { reports.push_back(changes); });

    edited->setTitle(QStringLiteral("edited twice"));
    untouched->setTitle(QStringLiteral("untouched, briefly"));
    untouched->setTitle(QStringLiteral("untouched"));  // back to the saved value: not an edit
    context().remove(removed);
    auto* tag = context().insert(std::make_unique<TagRecord>(QStringLiteral("t")));
    ASSERT_TRUE(context().save());

    ASSERT_EQ(reports.size(), 1u);
    const ModelChanges& changes = reports.front();
    EXPECT_EQ(changes.entityNames, (QStringList{QStringLiteral("Note"), QStringLiteral("Tag")}));
    EXPECT_EQ(changes.inserted, std::vector<PersistentModel*>{tag});
    EXPECT_EQ(changes.updated, std::vector<PersistentModel*>{edited});
    EXPECT_EQ(changes.removed, std::vector<PersistentModel*>{removed});

    // Nothing to write, nothing to report.
    ASSERT_TRUE(context().save());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ModelContextTest, WritesSignalOnlyRealChanges) {
    auto* note = addNote(QStringLiteral("n"));
    ASSERT_TRUE(context().save());
    Emissions<> changed(note, &PersistentModel::changed);
    Emissions<int> fieldChanged(note, &PersistentModel::fieldChanged);

    note->setRank(3);
    note->setRank(3);
    note->setComment(QStringLiteral("c"));
    note->setComment(std::nullopt);
    note->setComment(std::nullopt);

    EXPECT_EQ(changed.count(), 3);
    ASSERT_EQ(fieldChanged.count(), 3);
    EXPECT_EQ(std::get<0>(fieldChanged.seen[0]), NoteRecord::kRank);
    EXPECT_EQ(std::get<0>(fieldChanged.seen[1]), NoteRecord::kComment);
    EXPECT_EQ(std::get<0>(fieldChanged.seen[2]), NoteRecord::kComment);
}

TEST_F(ModelContextTest, RollbackRestoresTheSavedState) {
    auto* edited = addNote(QStringLiteral("saved title"));
    auto* removed = addNote(QStringLiteral("removal cancelled"));
    ASSERT_TRUE(context().save());
    edited->setTitle(QStringLiteral("draft"));
    context().remove(removed);
    auto* dropped = addNote(QStringLiteral("dropped"));
    Emissions<> changed(edited, &PersistentModel::changed);

    context().rollback();

    EXPECT_EQ(edited->title(), QStringLiteral("saved title"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(removed->isDeleted());
    EXPECT_TRUE(dropped->isDeleted());
    EXPECT_FALSE(context().hasChanges());
    ASSERT_TRUE(context().save());
    EXPECT_EQ(titles(fetchAll()), (QStringList{QStringLiteral("removal cancelled"), QStringLiteral("saved title")}));
}

TEST_F(ModelContextTest, FetchValuesReadsChosenSavedFieldsWithoutRecords) {
    auto* first = addNote(QStringLiteral("first"), 2);
    first->setCreated(at(2'000));
    first->setWeight(0.5);
    auto* second = addNote(QStringLiteral("second"), 1);
    second->setCreated(at(1'000));
    ASSERT_TRUE(context().save());
    // An unsaved edit is not part of the saved store, so the values do not show it.
    first->setTitle(QStringLiteral("first, unsaved"));

    auto values = context().fetchValues<NoteRecord>(
        {.predicate = Predicate::compare(QStringLiteral("rank"), Predicate::Comparison::greater, 0),
         .sortBy = {{QStringLiteral("created"), SortDescriptor::Order::descending}}},
        {QStringLiteral("title"), QStringLiteral("weight"), QStringLiteral("created"), QStringLiteral("id")});
    ASSERT_TRUE(values) << values.error().description.toStdString();
    ASSERT_EQ(values.value().size(), 2u);
    EXPECT_EQ(values.value()[0],
              (QVariantList{QStringLiteral("first"), 0.5, at(2'000), QVariant::fromValue(first->id())}));
    EXPECT_EQ(values.value()[1][0], QStringLiteral("second"));
    EXPECT_FALSE(values.value()[1][1].isValid()) << "an absent optional field is an invalid value";

    auto paged = context().fetchValues<NoteRecord>({.sortBy = {{QStringLiteral("rank")}}, .limit = 1, .offset = 1},
                                                   {QStringLiteral("title")});
    ASSERT_TRUE(paged);
    EXPECT_EQ(paged.value(), (std::vector<QVariantList>{{QStringLiteral("first")}}));

    for (const QStringList& fields : {QStringList{QStringLiteral("title"), QStringLiteral("nope")}, QStringList{}}) {
        auto refused = context().fetchValues<NoteRecord>({}, fields);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, ModelError::Kind::invalidRequest);
    }
}

TEST_F(ModelContextTest, DeleteMatchingRemovesRowsAndTheRecordsHeldForThem) {
    auto* doomedHeld = addNote(QStringLiteral("doomed, held and edited"), 1);
    auto* doomedRemoved = addNote(QStringLiteral("doomed, already being removed"), 1);
    auto* kept = addNote(QStringLiteral("kept, edited"), 2);
    ASSERT_TRUE(context().save());
    {
        // A row this context has never seen, written by another connection.
        SqliteProbe probe(path());
        ASSERT_TRUE(probe.execute(
            QStringLiteral("INSERT INTO Note (id, title, created, score, rank, pinned) "
                           "VALUES ('8d0c7e7a-5b7e-4d43-9c1e-0a3b1f0c2d11', 'doomed, never seen', 0, 0, 1, 0)")))
            << probe.error().toStdString();
    }
    doomedHeld->setTitle(QStringLiteral("an edit that goes with its row"));
    context().remove(doomedRemoved);
    kept->setTitle(QStringLiteral("kept, edit still pending"));
    auto* unsaved = addNote(QStringLiteral("unsaved insertion"), 1);

    std::vector<ModelChanges> reports;
    QObject::connect(&context(), &ModelContext::didSave,
                     [&](const ModelChanges& changes) { reports.push_back(changes); });
    auto deleted = context().deleteMatching<NoteRecord>(Predicate::equal(QStringLiteral("rank"), 1));
    ASSERT_TRUE(deleted) << deleted.error().description.toStdString();
    EXPECT_EQ(deleted.value(), 3);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].entityNames, QStringList{QStringLiteral("Note")});
    std::vector<PersistentModel*> removed = reports[0].removed;
    std::sort(removed.begin(), removed.end());
    std::vector<PersistentModel*> expected{doomedHeld, doomedRemoved};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << "only the records the context holds can be reported";
    EXPECT_TRUE(doomedHeld->isDeleted());
    EXPECT_TRUE(doomedRemoved->isDeleted());
    EXPECT_FALSE(kept->isDeleted());

    // The other pending changes are still there for the next save, and the deleted rows stay deleted.
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(context().save());
    const QString unsavedTitle = unsaved->title();
    reopen();
    EXPECT_EQ(titles(fetchAll()), (QStringList{QStringLiteral("kept, edit still pending"), unsavedTitle}));

    auto none = context().deleteMatching<NoteRecord>(Predicate::equal(QStringLiteral("rank"), 99));
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), 0);
}

TEST_F(ModelContextTest, AFailedDeleteMatchingChangesNothing) {
    auto* note = addNote(QStringLiteral("stays"));
    ASSERT_TRUE(context().save());
    SqliteProbe probe(path());
    ASSERT_TRUE(probe.execute(QStringLiteral("BEGIN IMMEDIATE")));
    int reports = 0;
    QObject::connect(&context(), &ModelContext::didSave, [&reports] { ++reports; });

    auto deleted = context().deleteMatching<NoteRecord>({});
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().sqliteCode & 0xff, SQLITE_BUSY);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(note->isDeleted());

    ASSERT_TRUE(probe.execute(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(fetchAll().size(), 1u);
    auto refused = context().deleteMatching<NoteRecord>(Predicate::equal(QStringLiteral("nope"), 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ModelError::Kind::invalidRequest);
}
