/*
 * Runs a word replacement service against real SQLite-backed model stores and checks the text it
 * returns, the regex cache it keeps and the one-time migration of shortcut triggers. Most tests
 * save rules through a store's main context, pass text and that context to the service, and
 * compare the result with an expected string. The first fixture works in memory, while the
 * migration fixture keeps its store on disk so that a test can close it and open it again like a
 * second program start. Rules are edited through the raw record pointers the context hands back,
 * so those pointers are useful just as long as their store lives. Emptying the regex cache after a
 * saved edit is the writer's job, yet several tests leave it out on purpose to show that results
 * still follow the current rules.
 */
#include "cleanup/WordReplacementService.h"
#include "support/Utf8.h"

#include "cleanup/WordReplacement.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Both fixtures open their stores with this schema, including the two connections that share one
// file, so every store here has the same single table.
ModelSchema storeSchema() {
    return ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()});
}

// One rule as a table row writes it. The strings are UTF-8 bytes that store() converts with u8(),
// and enabled defaults to true so that rows can give just the two texts.
struct Rule {
    const char* original;
    const char* replacement;
    bool enabled = true;
};

// Gives each test a new in-memory store and a new service. Within one test the store can be
// replaced while the service stays, so state the service keeps from one table row is still there
// for the next.
class WordReplacementServiceTest : public ::testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no test starts without a
    // store.
    void SetUp() override { freshStore(); }

    // An empty store, for each case of a table.
    void freshStore() {
        // ASSERT_TRUE can only be used in a function returning void, which is why the store goes
        // into a member instead of being returned.
        auto opened = ModelStore::openInMemory(storeSchema());
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        // This assignment destroys the previous store, so record pointers that store() returned
        // before it must not be used afterwards.
        m_store = std::move(opened.value());
    }

    // The reference belongs to the current store and is fetched anew on each use, because
    // freshStore() may have replaced the store since.
    ModelContext& context() { return m_store->mainContext(); }

    // Saved in the given order, which is the order the store yields them in.
    std::vector<WordReplacement*> store(const std::vector<Rule>& rules,
                                        WordReplacement::Source source = WordReplacement::Source::manual) {
        // Raw pointers in input order, so a test can edit its second rule as rules[1]. The records
        // were handed to the context through unique_ptr, so callers must not delete them.
        std::vector<WordReplacement*> inserted;
        for (const Rule& rule : rules) {
            auto* record =
                context().insert(std::make_unique<WordReplacement>(u8(rule.original), u8(rule.replacement), source));
            record->setEnabled(rule.enabled);
            inserted.push_back(record);
        }
        // EXPECT rather than ASSERT, since this function returns a value. The save runs even for
        // an empty rule list.
        EXPECT_TRUE(context().save());
        return inserted;
    }

    // Leaves the regex cache as it is, so a test that wants it emptied must call
    // invalidateRegexCache() itself.
    QString apply(const QString& text) { return m_service.applyReplacements(text, context()); }

    // Declared before the service so that it is destroyed after it.
    std::unique_ptr<ModelStore> m_store;
    WordReplacementService m_service;
};

// One table row: the rules to save, the text to pass in and the text to get back. The why text is
// printed when the row fails, as the rows share one EXPECT line.
struct ApplyCase {
    const char* why;
    std::vector<Rule> rules;
    const char* input;
    const char* expected;
};

// Covers matching, literal insertion and rule order. Rules run one after another over the whole
// text: with foo to bar and then bar to baz, "foo" becomes "bar" and then "baz". Inside one rule
// the output is not scanned again, so go to "go go" turns "go" into "go go" and stops.
TEST_F(WordReplacementServiceTest, AppliesEveryEnabledRule) {
    const ApplyCase cases[] = {
        {"variants match in any letter case; the replacement goes in as written",
         {{"gonna, gotta", "going to"}},
         "I'm Gonna go. GOTTA run, gotta",
         "I'm going to go. going to run, going to"},
        {"whole words only", {{"cat", "dog"}}, "concatenate the Cat.", "concatenate the dog."},
        {"dollar signs are inserted literally", {{"five dollars", "$5"}}, "it costs five dollars", "it costs $5"},
        {"template syntax is inserted literally",
         {{"path", "C:\\new\\$1 $0 \\\\"}},
         "the path here",
         "the C:\\new\\$1 $0 \\\\ here"},
        {"pattern characters in a trigger match only themselves", {{"a.b", "X"}}, "axb a.b", "axb X"},
        {"every occurrence, left to right", {{"um", "uh"}}, "um um, Um", "uh uh, uh"},
        {"variants are trimmed of spaces and line breaks and keep their order",
         {{"  gonna ,\n gotta\t", "going to"}},
         "gonna gotta",
         "going to going to"},
        {"a trigger of commas and spaces has no variants", {{" , ", "X"}}, "a , b", "a , b"},
        {"an empty replacement removes the variant and leaves the spaces", {{"gonna", ""}}, "a gonna b", "a  b"},
        {"a later rule sees what an earlier one produced", {{"foo", "bar"}, {"bar", "baz"}}, "foo", "baz"},
        {"in the other order the chain does not happen", {{"bar", "baz"}, {"foo", "bar"}}, "foo", "bar"},
        {"a replacement holding its own trigger does not repeat", {{"go", "go go"}}, "go", "go go"},
        {"a phrase that starts with a common word",
         {{"insert my email", "me@example.com"}},
         "Insert my email please",
         "me@example.com please"},
        {"no rules, no change", {}, "I'm gonna go", "I'm gonna go"},
    };
    // Without a new store per row, rules of earlier rows would stay active and change later
    // results; a leftover cat to dog rule, for instance, would rewrite any later text containing
    // the word "cat".
    for (const ApplyCase& c : cases) {
        freshStore();
        store(c.rules);
        EXPECT_EQ(apply(u8(c.input)), u8(c.expected)) << c.why;
    }
}

// A trigger that begins or ends with a character that is no word character ("C++", "A+", "e.g.", ".NET")
// is anchored to word boundaries only on its word sides; a `\b` next to "+" would demand a letter right
// after it and the rule would never fire where people write it.
TEST_F(WordReplacementServiceTest, TriggersWithPunctuationAtAnEndStillMatch) {
    // Rows pair a match with a near miss. "C++" is anchored just before the C, so "ABC++" stays
    // because B and C are both word characters. "e.g." is not found in "the.g.", where an h stands
    // before the e. ".net" is anchored after the t, so ".network" stays. "?!" has no word side and
    // matches right after "what".
    const ApplyCase cases[] = {
        {"after a word character", {{"A+", "top grade"}}, "A+B", "top gradeB"},
        {"before a space", {{"A+", "top grade"}}, "got an A+ today", "got an top grade today"},
        {"at the end of the text", {{"C++", "C plus plus"}}, "I write C++", "I write C plus plus"},
        {"before punctuation", {{"c++", "C++"}}, "we use c++, rust.", "we use C++, rust."},
        {"still whole word on its word side", {{"C++", "X"}}, "ABC++ and C++", "ABC++ and X"},
        {"trailing dot",
         {{"e.g.", "for example"}},
         "like e.g. this, E.G., or e.g.",
         "like for example this, "
         "for example, or for example"},
        {"trailing dot, word side stays whole", {{"e.g.", "X"}}, "the.g. e.g.", "the.g. X"},
        {"leading dot", {{".NET", "dotnet"}}, "I use .NET daily", "I use dotnet daily"},
        {"leading dot, word side stays whole", {{".net", "X"}}, "a .network", "a .network"},
        {"only punctuation", {{"?!", "‽"}}, "what?! really?!", "what‽ really‽"},
        {"hashtag", {{"#quelvox", "Quelvox"}}, "love #quelvox!", "love Quelvox!"},
        {"question mark at the end", {{"what?", "pardon?"}}, "what? whatever?", "pardon? whatever?"},
    };
    for (const ApplyCase& c : cases) {
        freshStore();
        store(c.rules);
        EXPECT_EQ(apply(u8(c.input)), u8(c.expected)) << c.why;
    }
}

TEST_F(WordReplacementServiceTest, UnicodeText) {
    // The bytes \xcc\x81 are the combining acute accent U+0301, so "cafe\xcc\x81" is the
    // decomposed spelling of "café", and the two spellings must match each other in both
    // directions. Whole-word matching holds for Latin and Cyrillic triggers, but not for those
    // containing Japanese, Hangul or Thai: "ABCです" is found inside "zabcですz" and gives "zXz".
    const ApplyCase cases[] = {
        {"accented trigger, any case", {{"café", "coffee"}}, "Café au lait, CAFÉ", "coffee au lait, coffee"},
        {"accented letters are word characters", {{"naïve", "N"}}, "naïve naïveté", "N naïveté"},
        {"decomposed text, composed trigger", {{"café", "coffee"}}, "cafe\xcc\x81 au lait", "coffee au lait"},
        {"composed text, decomposed trigger", {{"cafe\xcc\x81", "coffee"}}, "café au lait", "coffee au lait"},
        // A text a rule changed comes back in composed form.
        {"a combining mark does not end the word", {{"cafe", "X"}}, "cafe\xcc\x81 cafe", "caf\u00e9 X"},
        {"sharp s", {{"straße", "street"}}, "Straße STRASSE", "street street"},
        {"emoji replacement", {{"thumbs up", "👍"}}, "Thumbs up!", "👍!"},
        {"emoji trigger", {{"🙂", "smile"}}, "ok🙂ok 🙂", "oksmileok smile"},
        {"colon code", {{":smile:", "😀"}}, "hi :smile: there", "hi 😀 there"},
        {"Japanese inside a sentence without spaces", {{"東京", "Tokyo"}}, "私は東京に行きます", "私はTokyoに行きます"},
        {"Hangul inside a word", {{"안녕", "hi"}}, "안녕하세요", "hi하세요"},
        {"Thai inside a run", {{"สวัสดี", "hello"}}, "สวัสดีครับ", "helloครับ"},
        {"Latin mixed with kana: plain, case-insensitive, inside words", {{"ABCです", "X"}}, "zabcですz", "zXz"},
        {"Cyrillic whole words", {{"привет", "hi"}}, "Привет приветствие", "hi приветствие"},
    };
    for (const ApplyCase& c : cases) {
        freshStore();
        store(c.rules);
        EXPECT_EQ(apply(u8(c.input)), u8(c.expected)) << c.why;
    }
}

// Text in which nothing matched must come back as it was passed in, here still decomposed,
// although a changed text comes back composed. QString counts a null and an empty string as equal,
// so the last check accepts either.
TEST_F(WordReplacementServiceTest, TextNoRuleChangedComesBackExactly) {
    store({{"gonna", "going to"}});
    const QString decomposed = u8("cafe\xcc\x81 ok");
    EXPECT_EQ(apply(decomposed), decomposed);
    EXPECT_EQ(apply(QString()), QString());
}

// Disabled rules are saved like the others and must be passed over when applying. The middle rule
// is enabled between two disabled ones, so a mix-up of positions would show.
TEST_F(WordReplacementServiceTest, DisabledRulesHaveNoEffect) {
    auto rules = store({{"gonna", "going to", false}, {"wanna", "want to"}, {"dunno", "don't know", false}});
    EXPECT_EQ(apply(QStringLiteral("gonna wanna dunno")), QStringLiteral("gonna want to dunno"));

    // Swaps which of the first two rules is active and saves without emptying the cache, so the
    // new flags must take effect on their own.
    rules[0]->setEnabled(true);
    rules[1]->setEnabled(false);
    ASSERT_TRUE(context().save());
    EXPECT_EQ(apply(QStringLiteral("gonna wanna dunno")), QStringLiteral("going to wanna dunno"));
}

TEST_F(WordReplacementServiceTest, TextComesBackUnchangedWhenTheRulesCannotBeRead) {
    store({{"gonna", "going to"}});
    // Removes the table beneath the open store so that reading the rules fails. The rule saved
    // above would have changed the text, so getting it back untouched shows that the failed read
    // led to no replacement at all.
    ASSERT_TRUE(m_store->database().execute(QStringLiteral("DROP TABLE WordReplacement")));
    EXPECT_EQ(apply(QStringLiteral("I'm gonna go")), QStringLiteral("I'm gonna go"));
}

TEST_F(WordReplacementServiceTest, CacheHoldsTheCompiledWholeWordPatternsOfTheCurrentRules) {
    // Three variants in two rules, but just two cached patterns: "cat" and "C++" get whole-word
    // patterns, while 東京 is replaced without leaving an entry in this cache.
    auto rules = store({{"cat, C++", "dog"}, {"東京", "Tokyo"}});
    // Saving rules compiles nothing; the patterns appear with the first apply() call.
    EXPECT_TRUE(m_service.regexCache().isEmpty());

    EXPECT_EQ(apply(QStringLiteral("cat C++ 東京")), QStringLiteral("dog dog Tokyo"));
    EXPECT_EQ(m_service.regexCache().keys().size(), 2);
    EXPECT_TRUE(m_service.regexCache().contains(QStringLiteral("\\bcat\\b")));
    // The pluses are escaped, and there is no closing \b because the trigger ends in a character
    // that is no word character.
    EXPECT_TRUE(m_service.regexCache().contains(QStringLiteral("\\bC\\+\\+")));
    const auto compiled = m_service.regexCache().value(QStringLiteral("\\bcat\\b"));

    // The returned text does not matter here; the call is made to see whether a second run adds or
    // replaces entries.
    apply(QStringLiteral("another cat"));
    EXPECT_EQ(m_service.regexCache().size(), 2);
    EXPECT_EQ(m_service.regexCache().value(QStringLiteral("\\bcat\\b")), compiled) << "compiled once, then reused";

    // A writer changes a rule, saves, and empties the cache, as every writer of rules does.
    rules[0]->setOriginalText(QStringLiteral("bird"));
    // Saved first, then emptied, so that the next call builds its patterns from the new text.
    ASSERT_TRUE(context().save());
    m_service.invalidateRegexCache();
    EXPECT_TRUE(m_service.regexCache().isEmpty());

    // The edit replaced the whole trigger list "cat, C++", so "cat" is plain text now and "bird"
    // alone turns into "dog".
    EXPECT_EQ(apply(QStringLiteral("cat bird")), QStringLiteral("cat dog"));
    // Compares the complete key list, which also proves that the patterns for "cat" and "C++" have
    // gone.
    EXPECT_EQ(m_service.regexCache().keys(), QStringList{QStringLiteral("\\bbird\\b")});
}

// Never calls invalidateRegexCache(): a changed replacement and a removed rule must both show in
// the very next result, whatever patterns are still cached.
TEST_F(WordReplacementServiceTest, RuleChangesApplyAtTheNextCallEvenBeforeTheCacheIsEmptied) {
    auto rules = store({{"cat", "dog"}});
    EXPECT_EQ(apply(QStringLiteral("cat")), QStringLiteral("dog"));

    rules[0]->setReplacementText(QStringLiteral("lion"));
    ASSERT_TRUE(context().save());
    EXPECT_EQ(apply(QStringLiteral("cat")), QStringLiteral("lion"));

    context().remove(rules[0]);
    ASSERT_TRUE(context().save());
    EXPECT_EQ(apply(QStringLiteral("cat")), QStringLiteral("cat"));
}

// The service keeps what it derives from the rules between calls; each call must still apply the rules as
// the context holds them then: unsaved edits, a rollback, and rules another connection saved.
TEST_F(WordReplacementServiceTest, EachCallAppliesTheRulesAsTheyAreAtThatMoment) {
    // The rules form a chain, cat to dog to wolf, so a stale copy of either rule shows in the
    // final word.
    auto rules = store({{"cat", "dog"}, {"dog", "wolf"}});
    EXPECT_EQ(apply(QStringLiteral("cat")), QStringLiteral("wolf")) << "a later rule sees an earlier one's output";

    rules[0]->setOriginalText(QStringLiteral("bird"));  // not saved: the context's object says "bird"
    // "bird" becomes "dog" by the edited first rule and "wolf" by the second, while "cat" no
    // longer has a rule.
    EXPECT_EQ(apply(QStringLiteral("cat bird")), QStringLiteral("cat wolf"));
    // The rollback restores the trigger "cat" in the same objects, and the pointers in rules are
    // used again right after it.
    context().rollback();
    EXPECT_EQ(apply(QStringLiteral("cat bird")), QStringLiteral("wolf bird"));
    rules[1]->setReplacementText(QStringLiteral("fox"));
    EXPECT_EQ(apply(QStringLiteral("cat")), QStringLiteral("fox"));
    context().rollback();

    // Declared before both stores so that they are closed before the directory is deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    // Two stores on one file stand for two connections, each with its own context. The service
    // last worked for the in-memory store, so it must now take its rules from the context it is
    // given.
    auto mine = ModelStore::open(path, storeSchema());
    auto theirs = ModelStore::open(path, storeSchema());
    ASSERT_TRUE(mine && theirs);
    mine.value()->mainContext().insert(std::make_unique<WordReplacement>(QStringLiteral("cat"), QStringLiteral("dog")));
    ASSERT_TRUE(mine.value()->mainContext().save());
    // Makes the service read this context's rules once, so that the later result can differ only
    // if it notices the other connection's save.
    EXPECT_EQ(m_service.applyReplacements(QStringLiteral("cat owl"), mine.value()->mainContext()),
              QStringLiteral("dog owl"));
    theirs.value()->mainContext().insert(
        std::make_unique<WordReplacement>(QStringLiteral("owl"), QStringLiteral("hawk")));
    ASSERT_TRUE(theirs.value()->mainContext().save());
    // Nothing told this context or the service about the new rule, yet "owl" must now become
    // "hawk".
    EXPECT_EQ(m_service.applyReplacements(QStringLiteral("cat owl"), mine.value()->mainContext()),
              QStringLiteral("dog hawk"));
}

TEST(WordReplacementService, SharedIsOneInstance) {
    EXPECT_EQ(&WordReplacementService::shared(), &WordReplacementService::shared());
}

// The function returns the first candidate that counts as a phrase people say, trimmed at its ends
// but otherwise as written, or nullopt. In {"kube", "our team", "the plan"} the first is passed
// over and "our team" wins. Case and inner spacing survive, as "we can go  home" shows.
TEST(WordReplacementService, RiskyCommonPhrase) {
    const std::pair<QStringList, std::optional<QString>> cases[] = {
        {{QStringLiteral("insert my email"), QStringLiteral("my email")}, QStringLiteral("my email")},
        {{QStringLiteral(" The Plan \t")}, QStringLiteral("The Plan")},
        {{QStringLiteral("theory")}, std::nullopt},
        {{QStringLiteral("it's")}, std::nullopt},
        {{QString()}, std::nullopt},
        {{QStringLiteral("I")}, QStringLiteral("I")},
        {{QStringLiteral("INSERT the plan")}, std::nullopt},
        {{QStringLiteral("insertthe plan")}, std::nullopt},
        {{QStringLiteral("kube"), QStringLiteral("our team"), QStringLiteral("the plan")}, QStringLiteral("our team")},
        // Only spaces and tabs are trimmed: a line break stays part of the first word.
        {{QStringLiteral("\nmy email")}, std::nullopt},
        {{QStringLiteral("my\temail")}, std::nullopt},
        {{}, std::nullopt},
        // A phrase people say is risky; a common word in front of a mishearing or a made-up keyword is not.
        {{QStringLiteral("it")}, QStringLiteral("it")},
        {{QStringLiteral("My Address")}, QStringLiteral("My Address")},
        {{QStringLiteral("we can go  home")}, QStringLiteral("we can go  home")},
        {{QStringLiteral("my gonna")}, std::nullopt},
        {{QStringLiteral("my sign off")}, std::nullopt},
        {{QStringLiteral("the kubernetes")}, std::nullopt},
        {{QStringLiteral("gonna")}, std::nullopt},
        {{QStringLiteral("my gonna"), QStringLiteral("your name")}, QStringLiteral("your name")},
    };
    for (const auto& [candidates, expected] : cases) {
        // The candidates are joined with a bar in the failure message, since the rows have no
        // description of their own.
        EXPECT_EQ(WordReplacementService::riskyCommonPhrase(candidates), expected)
            << candidates.join(u'|').toStdString();
    }
}

// Tests the migration on a store file in a temporary directory, where data outlives the ModelStore
// object that wrote it.
class ShortcutMigrationTest : public ::testing::Test {
protected:
    void SetUp() override { m_path = m_dir.filePath(QStringLiteral("default.store")); }

    // Returns null after recording a failure, so callers must check the pointer before using it.
    // ASSERT is not possible in a function that returns a value.
    std::unique_ptr<ModelStore> open() {
        auto opened = ModelStore::open(m_path, storeSchema());
        EXPECT_TRUE(opened) << opened.error().description.toStdString();
        return opened ? std::move(opened.value()) : nullptr;
    }

    // Lists the trigger texts as the given context yields them, unsaved edits included. Tests
    // compare the whole list, so a lost, added or reordered rule fails too.
    static QStringList triggers(ModelContext& context) {
        QStringList texts;
        const auto rules = context.fetch<WordReplacement>();
        EXPECT_TRUE(rules);
        for (const WordReplacement* rule : rules.value()) {
            texts.push_back(rule->originalText());
        }
        return texts;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ShortcutMigrationTest, PrefixesShortcutTriggersThatStartWithMyOnceAndForAll) {
    using Source = WordReplacement::Source;
    {
        // The store lives just to the end of this block, so the next open() has to read what was
        // really written to the file.
        auto store = open();
        ASSERT_TRUE(store);
        ModelContext& context = store->mainContext();
        // Only shortcut triggers whose first word is "my", in any letter case, get the prefix. The
        // others are near misses: already prefixed, from another source, "myself" as a longer
        // word, or a leading space before "my".
        const std::pair<const char*, Source> rules[] = {
            {"my email", Source::shortcut},          {"My Phone", Source::shortcut},
            {"insert my email", Source::shortcut},   {"my email", Source::manual},
            {"my email, my mail", Source::shortcut}, {"myself", Source::shortcut},
            {" my address", Source::shortcut},       {"my kube", Source::dictionaryPack},
        };
        for (const auto& [trigger, source] : rules) {
            context.insert(std::make_unique<WordReplacement>(u8(trigger), QStringLiteral("x"), source));
        }
        ASSERT_TRUE(context.save());
    }
    // In the order of the rules above. A trigger list is prefixed once at its front, giving
    // "insert my email, my mail". The first and third rules end up with the same text, and both
    // are kept.
    const QStringList migrated{
        QStringLiteral("insert my email"),
        QStringLiteral("insert My Phone"),
        QStringLiteral("insert my email"),
        QStringLiteral("my email"),
        QStringLiteral("insert my email, my mail"),
        QStringLiteral("myself"),
        QStringLiteral(" my address"),
        QStringLiteral("my kube"),
    };
    {
        auto store = open();
        ASSERT_TRUE(store);
        WordReplacementService service;
        // Fills the cache first, as finding it empty after the migration would otherwise prove
        // nothing.
        service.applyReplacements(QStringLiteral("my email warms the cache"), store->mainContext());
        ASSERT_FALSE(service.regexCache().isEmpty());

        service.migrateShortcutTriggers(store->mainContext());

        EXPECT_TRUE(service.regexCache().isEmpty());
        // No unsaved changes remain, so the migration saved its edits itself.
        EXPECT_FALSE(store->mainContext().hasChanges());
    }
    {
        // A second start finds nothing to do and writes nothing.
        auto store = open();
        ASSERT_TRUE(store);
        // Read through a newly opened store, so this checks the file and not objects left in
        // memory.
        EXPECT_EQ(triggers(store->mainContext()), migrated);
        WordReplacementService service;
        service.applyReplacements(QStringLiteral("my email warms the cache"), store->mainContext());
        int saves = 0;
        // Connected after the setup calls, so the counter sees saves made by the migration and no
        // others.
        QObject::connect(&store->mainContext(), &ModelContext::didSave, [&saves] { ++saves; });

        service.migrateShortcutTriggers(store->mainContext());

        EXPECT_EQ(saves, 0);
        EXPECT_FALSE(service.regexCache().isEmpty()) << "nothing changed, so the cache stays";
        EXPECT_EQ(triggers(store->mainContext()), migrated);
    }
}

TEST_F(ShortcutMigrationTest, AFailedSaveStillEmptiesTheCacheAndKeepsTheEditInTheContext) {
    auto store = open();
    ASSERT_TRUE(store);
    store->mainContext().insert(std::make_unique<WordReplacement>(QStringLiteral("my email"), QStringLiteral("x"),
                                                                  WordReplacement::Source::shortcut));
    ASSERT_TRUE(store->mainContext().save());
    // Makes SQLite abort any UPDATE of this table while reads keep working, so the migration can
    // find and edit the rule but cannot save it.
    ASSERT_TRUE(store->database().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON WordReplacement BEGIN SELECT RAISE(ABORT, 'read-only'); END")));
    WordReplacementService service;
    service.applyReplacements(QStringLiteral("warm"), store->mainContext());

    service.migrateShortcutTriggers(store->mainContext());

    // The edit is already live in the context although the save failed, so patterns built from the
    // old trigger must go.
    EXPECT_TRUE(service.regexCache().isEmpty());
    EXPECT_TRUE(store->mainContext().hasChanges());
    EXPECT_EQ(triggers(store->mainContext()), QStringList{QStringLiteral("insert my email")});
    // Run again (as the next start would, before anything else saved): no second prefix.
    service.migrateShortcutTriggers(store->mainContext());
    // The second run reads the unsaved "insert my email", which no longer starts with "my", and so
    // leaves it alone.
    EXPECT_EQ(triggers(store->mainContext()), QStringList{QStringLiteral("insert my email")});
}

// When the rules cannot be fetched, the migration must return without saving.
TEST_F(ShortcutMigrationTest, AnUnreadableStoreIsLeftAlone) {
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->database().execute(QStringLiteral("DROP TABLE WordReplacement")));
    WordReplacementService service;
    int saves = 0;
    QObject::connect(&store->mainContext(), &ModelContext::didSave, [&saves] { ++saves; });
    service.migrateShortcutTriggers(store->mainContext());
    EXPECT_EQ(saves, 0);
}

}  // namespace
