/*
 * Checks installing dictionary packs, which are JSON files of ready-made rules, into the rule
 * store, and the lookup from a trigger to the packs that hold it. An install goes through the
 * chosen packs in table order, leaves out entries whose triggers are already taken, saves, and
 * empties the shared pattern cache only if something was added. The pack folder and the pattern
 * cache belong to the process, not to a test, so the fixture sets the folder before each test and
 * puts it back afterwards. The first tests write small packs to a temporary folder; the last group
 * runs against the shipped files.
 */
#include "cleanup/DictionaryPackService.h"
#include "support/Utf8.h"

#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/MemoryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Entry {
    const char* original;
    const char* replacement;
    bool enabled = true;
};

// What a stored rule looks like, for comparing whole dictionaries.
struct StoredRule {
    QString original;
    QString replacement;
    bool enabled;
    QString source;
    friend bool operator==(const StoredRule&, const StoredRule&) = default;
    friend std::ostream& operator<<(std::ostream& out, const StoredRule& rule) {
        return out << '{' << rule.original.toStdString() << " -> " << rule.replacement.toStdString() << ", "
                   << rule.enabled << ", " << rule.source.toStdString() << '}';
    }
};

const QDateTime kFileDate(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());

// How many rules an install added; the test fails, and the answer is -1, when it reports an error.
int installCount(const QSet<QString>& ids, ModelContext& context) {
    const auto added = DictionaryPackService::installPacks(ids, context);
    EXPECT_TRUE(added) << added.error().description.toStdString();
    return added ? added.value() : -1;
}

QByteArray packJson(const std::vector<Entry>& entries) {
    QList<ExportedReplacement> records;
    for (const Entry& entry : entries) {
        // Each record claims the source "manual" and a fixed date in the past. An installed rule
        // may keep neither: it has to carry the pack source and a later date, which shows that the
        // file's values were not taken over.
        records.push_back(
            {u8(entry.original), u8(entry.replacement), entry.enabled, kFileDate, QStringLiteral("manual")});
    }
    return ExportedReplacement::encodeArray(records).value();
}

class DictionaryPackServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = openMemoryStore({WordReplacement::schema()});
        ASSERT_TRUE(m_store);
        ASSERT_TRUE(m_packs.isValid());
        // The lookup is built once and then kept, so when several tests share a process, each sees
        // its own files only if setting the folder also discards the earlier lookup.
        DictionaryPackService::setPackFolder(m_packs.path());
    }

    // The temporary folder is deleted with the fixture; without this reset, code that runs later
    // in the process would look for packs in a folder that is gone.
    void TearDown() override { DictionaryPackService::setPackFolder(DictionaryPackService::kBuiltInPackFolder); }

    ModelContext& context() { return m_store->mainContext(); }

    // Pack files are named after the built-in ids, which are the only ids the service installs.
    void writePack(const char* id, const QByteArray& content) {
        QFile file(QDir(m_packs.path()).filePath(u8(id) + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    void writePack(const char* id, const std::vector<Entry>& entries) { writePack(id, packJson(entries)); }

    void storeRule(const char* original, const char* replacement, WordReplacement::Source source) {
        context().insert(std::make_unique<WordReplacement>(u8(original), u8(replacement), source));
        ASSERT_TRUE(context().save());
    }

    std::vector<StoredRule> storedRules() {
        auto fetched = context().fetch<WordReplacement>();
        EXPECT_TRUE(fetched);
        std::vector<StoredRule> rules;
        for (const WordReplacement* rule : fetched.value()) {
            rules.push_back({rule->originalText(), rule->replacementText(), rule->isEnabled(), rule->sourceRaw()});
        }
        return rules;
    }

    // Compiles one pattern into the shared rule cache, so that tests can see whether it is emptied.
    void warmRuleCache() {
        // Emptied first, so that patterns left by another test cannot pass for the one compiled
        // here. The helper also leaves the rule "warm" in the store, which callers have to include
        // in the rules they expect.
        WordReplacementService::shared().invalidateRegexCache();
        storeRule("warm", "cache", WordReplacement::Source::manual);
        WordReplacementService::shared().applyReplacements(QStringLiteral("warm"), context());
        ASSERT_FALSE(WordReplacementService::shared().regexCache().isEmpty());
    }

    bool ruleCacheIsEmpty() const { return WordReplacementService::shared().regexCache().isEmpty(); }

    std::unique_ptr<ModelStore> m_store;
    QTemporaryDir m_packs;
};

StoredRule packRule(const char* original, const char* replacement, bool enabled = true) {
    return {u8(original), u8(replacement), enabled, QStringLiteral("dictionaryPack")};
}

}  // namespace

TEST_F(DictionaryPackServiceTest, InstallCopiesEntriesAsEnabledOrDisabledPackRulesDatedNow) {
    // The entries show what is copied as it stands: the comma-separated text stays whole as one
    // rule, the disabled flag is taken over, and the outer spaces of the last trigger are kept.
    writePack("software", {{"kubernetes, cubernetes", "Kubernetes"},
                           {"post gres", "PostgreSQL", false},
                           {" java script ", "JavaScript"}});
    warmRuleCache();

    EXPECT_EQ(installCount({QStringLiteral("software")}, context()), 3);

    EXPECT_TRUE(ruleCacheIsEmpty());
    EXPECT_FALSE(context().hasChanges());
    const std::vector<StoredRule> expected{
        {u8("warm"), u8("cache"), true, u8("manual")},
        packRule("kubernetes, cubernetes", "Kubernetes"),
        packRule("post gres", "PostgreSQL", false),
        packRule(" java script ", "JavaScript"),
    };
    EXPECT_EQ(storedRules(), expected);
    auto fetched = context().fetch<WordReplacement>();
    ASSERT_TRUE(fetched);
    for (const WordReplacement* rule : fetched.value()) {
        EXPECT_GT(rule->dateAdded(), kFileDate) << rule->originalText().toStdString();
    }
}

TEST_F(DictionaryPackServiceTest, ReinstallingAddsNothingAndKeepsTheRuleCache) {
    writePack("software", {{"kubernetes, cubernetes, kuber netties", "Kubernetes"}, {"post gres", "PostgreSQL"}});
    ASSERT_EQ(installCount({QStringLiteral("software")}, context()), 2);
    const std::vector<StoredRule> installed = storedRules();
    // Warmed after the first install, because that one adds rules and would have emptied the cache
    // again. The second install adds nothing, so the cached patterns still fit the stored rules.
    warmRuleCache();

    EXPECT_EQ(installCount({QStringLiteral("software")}, context()), 0);

    EXPECT_FALSE(ruleCacheIsEmpty());
    std::vector<StoredRule> expected = installed;
    expected.push_back({u8("warm"), u8("cache"), true, u8("manual")});
    EXPECT_EQ(storedRules(), expected);
}

TEST_F(DictionaryPackServiceTest, EntrySharingAnyTriggerWithAStoredRuleIsLeftOut) {
    // Triggers are split at commas, trimmed and lower-cased before they are compared, and one in
    // common is enough: an entry with two variants is dropped whole when either of them is stored.
    // Parts of a trigger do not count, so "kube control" does not block "kube". The source of the
    // stored rule makes no difference.
    const struct {
        const char* name;
        const char* stored;
        WordReplacement::Source source;
        const char* entry;
        bool added;
    } cases[] = {
        {"same trigger in other case", "Kubernetes", WordReplacement::Source::manual, "kubernetes", false},
        {"stored trigger padded", " \tKUBE ", WordReplacement::Source::autoLearned, "kube", false},
        {"one of the stored variants", "gonna, kube", WordReplacement::Source::shortcut, "kube", false},
        {"one of the entry's variants", "cubernetes", WordReplacement::Source::manual, "kubernetes, cubernetes", false},
        {"another pack's rule", "kube", WordReplacement::Source::dictionaryPack, "Kube", false},
        {"a longer trigger only", "kube control", WordReplacement::Source::manual, "kube", true},
        {"no shared variant", "gonna, gotta", WordReplacement::Source::manual, "kube, kubernetes", true},
    };
    for (const auto& c : cases) {
        // Opens a new store for each case. Without it, rules of earlier cases would pile up and
        // block later entries with the same trigger.
        SetUp();
        storeRule(c.stored, "stored", c.source);
        writePack("software", {{c.entry, "Kubernetes"}});
        EXPECT_EQ(installCount({QStringLiteral("software")}, context()), c.added ? 1 : 0) << c.name;
        EXPECT_EQ(storedRules().size(), c.added ? 2u : 1u) << c.name;
    }
}

TEST_F(DictionaryPackServiceTest, TriggerRepeatedInOneFileOrSeveralPacksIsAddedOnceFromTheFirstPack) {
    writePack("medical", {{"voir dire", "voir dire (medical)"}, {"hippa", "HIPAA"}, {"Hippa", "HIPAA again"}});
    writePack("legal", {{"Voir Dire, vwar deer", "voir dire"}, {"habeus corpus", "habeas corpus"}});

    // The call names legal first, but a QSet has no order; medical wins because it comes first in
    // the table of packs. Three of the five entries remain: "Hippa" repeats a trigger of its own
    // file, and "Voir Dire, vwar deer" is dropped whole, along with its unclaimed second variant.
    EXPECT_EQ(installCount({QStringLiteral("legal"), QStringLiteral("medical")}, context()), 3);

    const std::vector<StoredRule> expected{
        packRule("voir dire", "voir dire (medical)"),
        packRule("hippa", "HIPAA"),
        packRule("habeus corpus", "habeas corpus"),
    };
    EXPECT_EQ(storedRules(), expected);
}

TEST_F(DictionaryPackServiceTest, UnknownMissingAndMalformedPacksAreSkipped) {
    writePack("medical", {{"hippa", "HIPAA"}, {"ozempik", "Ozempic"}});
    // Valid JSON, but the record lacks fields that packJson writes, so it does not decode and its
    // pack is skipped.
    writePack("legal", QByteArray(R"([{"originalText": "habeus corpus", "replacementText": "habeas corpus"}])"));
    writePack("finance", QByteArray("[{\"originalText\": "));
    writePack("music", QByteArray(R"({"originalText": "able ton"})"));
    // The length is given because the first byte is zero; without it, QByteArray would stop there
    // and the file would be empty.
    writePack("creative", QByteArray("\x00\xff\xfe", 3));
    // "software" has no file at all.

    const QSet<QString> chosen{
        QStringLiteral("nonexistent"), QStringLiteral("legal"),    QStringLiteral("finance"), QStringLiteral("music"),
        QStringLiteral("creative"),    QStringLiteral("software"), QStringLiteral("medical"), QString()};
    EXPECT_EQ(installCount(chosen, context()), 2);

    EXPECT_EQ(storedRules(), (std::vector<StoredRule>{packRule("hippa", "HIPAA"), packRule("ozempik", "Ozempic")}));
    EXPECT_FALSE(DictionaryPackService::readPack(DictionaryPackService::availablePacks().at(1)));
}

TEST_F(DictionaryPackServiceTest, EntriesWithoutAnyTriggerAreNotInstalled) {
    // The second text is not empty, but splitting it at commas and trimming spaces and tabs leaves
    // no trigger, so it is treated like the empty one.
    writePack("medical", {{"", "nothing"}, {" , \t,", "nothing"}, {"hippa", "HIPAA"}});

    EXPECT_EQ(installCount({QStringLiteral("medical")}, context()), 1);
    EXPECT_EQ(storedRules(), (std::vector<StoredRule>{packRule("hippa", "HIPAA")}));
}

TEST_F(DictionaryPackServiceTest, EmptySelectionSavesPendingChangesAndAddsNothing) {
    warmRuleCache();
    // Inserted without a save, so it is still pending when the install is called with no packs;
    // that call has to write it all the same.
    context().insert(std::make_unique<WordReplacement>(u8("pending"), u8("rule")));

    EXPECT_EQ(installCount({}, context()), 0);

    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedRules().size(), 2u);
    EXPECT_FALSE(ruleCacheIsEmpty());
}

TEST_F(DictionaryPackServiceTest, FailedSaveInstallsNothingReturnsTheErrorAndARetryInstallsOnce) {
    writePack("medical", {{"hippa", "HIPAA"}, {"ozempik", "Ozempic"}});
    warmRuleCache();
    // Makes SQLite refuse every insert while reads still work, so the pack is read as usual and
    // the failure comes only when its rules are written.
    ASSERT_TRUE(m_store->database().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON WordReplacement BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));

    const auto failed = DictionaryPackService::installPacks({QStringLiteral("medical")}, context());

    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description.contains(QStringLiteral("disk says no")))
        << failed.error().description.toStdString();
    EXPECT_FALSE(context().hasChanges()) << "nothing is left pending for a later save to write";
    EXPECT_EQ(storedRules().size(), 1u) << "only the rule stored before";
    EXPECT_FALSE(ruleCacheIsEmpty());

    ASSERT_TRUE(m_store->database().execute(QStringLiteral("DROP TRIGGER refuse")));
    EXPECT_EQ(installCount({QStringLiteral("medical")}, context()), 2);
    // The warm rule plus the two of the pack; leftovers of the failed attempt would have been
    // stored a second time or have blocked the retry by their triggers.
    EXPECT_EQ(storedRules().size(), 3u);
}

TEST_F(DictionaryPackServiceTest, LookupMapsEachTriggerToEveryPackHoldingIt) {
    writePack("medical", {{"voir dire, hippa", "x"}, {"Shared", "x"}});
    writePack("legal", {{" Voir Dire ", "voir dire"}, {"habeus corpus", "habeas corpus"}});
    writePack("software", QByteArray("not json"));
    // The second entry gives three keys: "kern ing", "kerning" and the whole text "kern ing,
    // kerning". The entry " , " holds no trigger and gives none, not even its own text.
    writePack("creative", {{"shared", "y"}, {"Kern ING, kerning", "kerning"}, {" , ", "nothing"}});

    const auto lookup = DictionaryPackService::originalTextToPackLookup();

    // A QHash has no fixed order, so its entries are copied to a sorted map. The ids within a
    // value are joined as they come, because their order is part of what is checked.
    std::map<QString, QString> packsOf;
    for (auto it = lookup.cbegin(); it != lookup.cend(); ++it) {
        QStringList ids;
        for (const DictionaryPack& pack : it.value()) {
            ids << pack.id;
        }
        packsOf[it.key()] = ids.join(u',');
    }
    // Whole trigger texts of entries with several (or padded) triggers are keys too: installed rules
    // keep that text, and the dictionary window looks them up by it. A trigger in several packs names each,
    // in table order.
    const std::map<QString, QString> expected{
        {u8("voir dire"), u8("medical,legal")},    {u8("hippa"), u8("medical")},
        {u8("voir dire, hippa"), u8("medical")},   {u8("shared"), u8("medical,creative")},
        {u8(" voir dire "), u8("legal")},          {u8("habeus corpus"), u8("legal")},
        {u8("kern ing"), u8("creative")},          {u8("kerning"), u8("creative")},
        {u8("kern ing, kerning"), u8("creative")},
    };
    ASSERT_EQ(packsOf, expected);
    EXPECT_EQ(lookup.value(u8("hippa")).constFirst(), DictionaryPackService::availablePacks().at(0));
}

TEST_F(DictionaryPackServiceTest, LookupIsBuiltOnceFromTheFiles) {
    writePack("medical", {{"hippa", "HIPAA"}});
    ASSERT_EQ(DictionaryPackService::originalTextToPackLookup().size(), 1);

    // Both packs change after the first call. The second call still answers from the first
    // reading, so the new triggers are missing and the overwritten "hippa" is still there.
    writePack("medical", {{"ozempik", "Ozempic"}});
    writePack("legal", {{"habeus corpus", "habeas corpus"}});
    const auto lookup = DictionaryPackService::originalTextToPackLookup();

    EXPECT_EQ(lookup.keys(), QStringList{u8("hippa")});
    // The lookup describes the files, not what is installed.
    EXPECT_EQ(storedRules().size(), 0u);
}

// The shipped files: what the user is shown must be what they get, and no entry may damage ordinary
// text or another pack's replacement.
class BuiltInPacksTest : public DictionaryPackServiceTest {
protected:
    // The order matters: the base SetUp points the service at the temporary folder, so the shipped
    // folder has to be set after it.
    void SetUp() override {
        DictionaryPackServiceTest::SetUp();
        DictionaryPackService::setPackFolder(DictionaryPackService::kBuiltInPackFolder);
    }
};

TEST_F(BuiltInPacksTest, EveryPackDecodesWithItsShownCountAndDistinctTriggers) {
    const auto& packs = DictionaryPackService::availablePacks();
    ASSERT_EQ(packs.size(), 13);
    QSet<QString> ids;
    for (const DictionaryPack& pack : packs) {
        EXPECT_EQ(pack.filename, pack.id);
        EXPECT_FALSE(ids.contains(pack.id)) << pack.id.toStdString();
        ids.insert(pack.id);

        const auto records = DictionaryPackService::readPack(pack);
        ASSERT_TRUE(records) << pack.id.toStdString();
        // The count in the table has to match the entries in the file; a change to one without the
        // other fails here.
        EXPECT_EQ(records->size(), pack.entryCount) << pack.id.toStdString();

        // Started anew for each pack: a trigger may occur in several packs, where the lookup names
        // them all, but not twice in one.
        QSet<QString> triggers;
        for (const ExportedReplacement& record : *records) {
            const QStringList variants = DictionaryPackService::triggerVariants(record.originalText);
            EXPECT_FALSE(variants.isEmpty()) << pack.id.toStdString();
            EXPECT_FALSE(record.replacementText.trimmed().isEmpty()) << record.originalText.toStdString();
            EXPECT_TRUE(record.isEnabled) << record.originalText.toStdString();
            // A trigger starting with a common word ("a fib") would fire inside ordinary sentences.
            EXPECT_EQ(WordReplacementService::riskyCommonPhrase(variants), std::nullopt)
                << pack.id.toStdString() << ": " << record.originalText.toStdString();
            for (const QString& variant : variants) {
                EXPECT_FALSE(triggers.contains(variant)) << pack.id.toStdString() << ": " << variant.toStdString();
                triggers.insert(variant);
            }
        }
    }
}

TEST_F(BuiltInPacksTest, AllPacksTogetherLeaveReplacementsAndOrdinaryProseAlone) {
    QSet<QString> all;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        all.insert(pack.id);
    }
    // With no rules installed, the text checks below would pass without testing anything.
    ASSERT_GT(installCount(all, context()), 0);

    // One line per replacement; no trigger spans a line break, so each line is rewritten on its own.
    QStringList replacements;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        const auto records = DictionaryPackService::readPack(pack);
        ASSERT_TRUE(records) << pack.id.toStdString();
        for (const ExportedReplacement& record : *records) {
            replacements.push_back(record.replacementText);
        }
    }
    // All installed rules run over all replacement texts. A line that comes out changed means that
    // some trigger matches inside a replacement, so that one rule would alter what another has
    // written.
    const QStringList rewritten =
        WordReplacementService::shared().applyReplacements(replacements.join(u'\n'), context()).split(u'\n');
    // A replacement with a line break of its own would split into more lines and shift those after
    // it, so the comparison by index needs equal sizes.
    ASSERT_EQ(rewritten.size(), replacements.size());
    for (qsizetype i = 0; i < replacements.size(); ++i) {
        EXPECT_EQ(rewritten.at(i), replacements.at(i));
    }

    // Everyday sentences, with a file name and a web address among them, full of common words that
    // a pack's trigger could hit by accident. A trigger that changes anything here is too broad
    // for ordinary text.
    const QString prose =
        u8("He told a fib about the pine cone and the cloud formation. Ada Lovelace flew to Puerto Rico as copilot. "
           "The first amendment to the lease is in chapter seven, so see diff and open index.html or "
           "http://example.com/data.json. I sob, peep and eat a bun; what is this crud? Let me pack you a lunch and "
           "pick you up. We go over the swift river, then play a chord in the key of C. The dean said the "
           "mean and the median were fine, and she will sign the lease by noon. Stop, look and listen.");
    EXPECT_EQ(WordReplacementService::shared().applyReplacements(prose, context()), prose);
}

TEST_F(BuiltInPacksTest, LookupCoversEveryTriggerOfEveryPack) {
    const auto lookup = DictionaryPackService::originalTextToPackLookup();
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        const auto records = DictionaryPackService::readPack(pack);
        ASSERT_TRUE(records) << pack.id.toStdString();
        for (const ExportedReplacement& record : *records) {
            // The keys are in lower case, so the text is lower-cased before the search; its spaces
            // and commas are left as they are, since the whole text is a key too.
            EXPECT_TRUE(lookup.contains(record.originalText.toLower())) << record.originalText.toStdString();
        }
    }
    EXPECT_EQ(lookup.value(u8("cubernetes")).constFirst().id, u8("software"));
}
