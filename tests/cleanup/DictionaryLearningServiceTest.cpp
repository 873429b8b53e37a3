/*
 * Checks how word corrections become learned dictionary rules, in two stages. buildSuggestions
 * turns word diffs into proposals: it trims and lower-cases the trigger, drops changes of no
 * substance and marks triggers that stored rules already hold. commitSuggestions then stores the
 * accepted, still unknown ones and returns how many it added. Each test has its own in-memory
 * store, but the compiled rule patterns sit in a process-wide service, so tests that look at that
 * cache fill it first. A refused save must leave neither pending rules nor an emptied cache.
 */
#include "cleanup/DictionaryLearningService.h"
#include "support/Utf8.h"

#include "cleanup/TextDiffEngine.h"
#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/MemoryStore.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

WordDiff diff(const char* original, const char* replacement, qsizetype position = 0) {
    return WordDiff{u8(original), u8(replacement), position};
}

// (originalWord, replacementWord, alreadyExists); isAccepted must always be its opposite.
using Proposal = std::tuple<QString, QString, bool>;

// Flattens suggestions to comparable tuples, leaving out the id, which a test cannot predict. Use
// it only on suggestions straight from buildSuggestions: once a test flips isAccepted by hand, the
// check inside no longer has to hold.
std::vector<Proposal> proposals(const QList<ReplacementSuggestion>& suggestions) {
    std::vector<Proposal> result;
    for (const ReplacementSuggestion& suggestion : suggestions) {
        EXPECT_EQ(suggestion.isAccepted, !suggestion.alreadyExists) << suggestion.originalWord.toStdString();
        result.emplace_back(suggestion.originalWord, suggestion.replacementWord, suggestion.alreadyExists);
    }
    return result;
}

class DictionaryLearningServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = openMemoryStore({WordReplacement::schema()});
        ASSERT_TRUE(m_store);
    }

    ModelContext& context() { return m_store->mainContext(); }

    // Saves at once, so a later lookup finds the rule in the store and the context has no pending
    // change. The context owns the rule; the returned pointer is for further edits only, and those
    // stay unsaved until the next save.
    WordReplacement* storeRule(const char* original, WordReplacement::Source source = WordReplacement::Source::manual,
                               bool enabled = true) {
        auto* rule = context().insert(std::make_unique<WordReplacement>(u8(original), QStringLiteral("x"), source));
        rule->setEnabled(enabled);
        EXPECT_TRUE(context().save());
        return rule;
    }

    // (trigger, replacement) of every stored learned rule, in store order.
    std::vector<std::pair<QString, QString>> learnedRules() {
        std::vector<std::pair<QString, QString>> rules;
        const auto fetched = context().fetch<WordReplacement>(
            {.predicate = Predicate::equal(QStringLiteral("sourceRaw"), QStringLiteral("autoLearned"))});
        EXPECT_TRUE(fetched);
        for (const WordReplacement* rule : fetched.value()) {
            EXPECT_TRUE(rule->isEnabled());
            rules.emplace_back(rule->originalText(), rule->replacementText());
        }
        return rules;
    }

    // Fills the shared rule cache, so tests can see whether a commit emptied it.
    void warmSharedCache() {
        storeRule("warm");
        WordReplacementService::shared().applyReplacements(QStringLiteral("warm"), context());
        ASSERT_FALSE(WordReplacementService::shared().regexCache().isEmpty());
    }

    std::unique_ptr<ModelStore> m_store;
};

TEST_F(DictionaryLearningServiceTest, ProposalsFromSubstitutions) {
    struct Case {
        const char* why;
        QList<WordDiff> diffs;
        std::vector<Proposal> expected;
    };
    // Some rows turn on how characters are classed. In "c++" against "c#", the plus is a symbol
    // and stays, while the number sign is punctuation and goes, which leaves "c". The e followed
    // by U+0301 is two code points but one character, so it falls under the one-character rule.
    // "CAFE" plus U+0301 composes and lower-cases to the same text as its replacement, so nothing
    // is left to propose.
    const Case cases[] = {
        {"punctuation trimmed, original lower-cased, replacement keeps its case",
         {diff("Cubernetes", "Kubernetes.")},
         {{u8("cubernetes"), u8("Kubernetes"), false}}},
        {"only the punctuation changed", {diff("me.", "me!")}, {}},
        {"only the letter case changed", {diff("Paris", "paris")}, {}},
        {"originals of one character", {diff("I", "It"), diff("a", "an"), diff("\"a\"", "an")}, {}},
        {"one character written with a combining mark", {diff("e\u0301", "\u00ea")}, {}},
        {"equal once composed and lower-cased", {diff("CAFE\u0301", "caf\u00e9")}, {}},
        {"quotes of every kind are punctuation",
         {diff("\u00abJon\u00bb", "\u201cJohn\u201d,")},
         {{u8("jon"), u8("John"), false}}},
        {"symbols are not punctuation", {diff("c++", "c#")}, {{u8("c++"), u8("c"), false}}},
        {"no de-duplication, diff order kept",
         {diff("teh", "the"), diff("Jon", "John"), diff("teh", "the")},
         {{u8("teh"), u8("the"), false}, {u8("jon"), u8("John"), false}, {u8("teh"), u8("the"), false}}},
    };
    for (const Case& c : cases) {
        const auto suggestions = DictionaryLearningService::buildSuggestions(c.diffs, context());
        EXPECT_EQ(proposals(suggestions), c.expected) << c.why;
        std::set<QUuid> ids;
        for (const ReplacementSuggestion& suggestion : suggestions) {
            EXPECT_FALSE(suggestion.id.isNull());
            ids.insert(suggestion.id);
        }
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(suggestions.size())) << "every proposal has its own id";
    }
}

TEST_F(DictionaryLearningServiceTest, FromADiffOfACorrection) {
    // The comma directly follows the changed word on both sides, and the proposal must come out
    // without it. The pair is more than a case change, since c and K differ even in lower case.
    const DiffResult result = TextDiffEngine::diff(QStringLiteral("deploy to cubernetes, please"),
                                                   QStringLiteral("deploy to Kubernetes, please"));
    ASSERT_EQ(result.kind, DiffResult::Kind::substitutions);
    EXPECT_EQ(proposals(DictionaryLearningService::buildSuggestions(result.substitutions, context())),
              (std::vector<Proposal>{{u8("cubernetes"), u8("Kubernetes"), false}}));
}

TEST_F(DictionaryLearningServiceTest, ProposalsForExistingTriggersAreMarked) {
    // One rule can hold several triggers: split at commas, trimmed of spaces and tabs, rid of
    // blank parts and lower-cased, this text yields "gonna" and "cubernetes", and the diffs for
    // both must find it.
    storeRule("Gonna,  Cubernetes\t, ");
    storeRule("kuber", WordReplacement::Source::manual, false);
    storeRule("insert my email", WordReplacement::Source::shortcut);
    storeRule("Jon", WordReplacement::Source::dictionaryPack);
    // Stored in decomposed form, while the diff below brings the composed spelling; they match
    // only if both sides are brought to one form.
    storeRule("re\u0301sume\u0301", WordReplacement::Source::autoLearned);
    storeRule("\nteh");

    const auto suggestions = DictionaryLearningService::buildSuggestions(
        {diff("cubernetes", "Kubernetes"), diff("KUBER", "Kubernetes"), diff("Jon", "John"),
         diff("r\u00e9sum\u00e9", "CV"), diff("teh", "the"), diff("gonna", "going")},
        context());

    EXPECT_EQ(proposals(suggestions), (std::vector<Proposal>{
                                          {u8("cubernetes"), u8("Kubernetes"), true},
                                          {u8("kuber"), u8("Kubernetes"), true},
                                          {u8("jon"), u8("John"), true},
                                          {u8("r\u00e9sum\u00e9"), u8("CV"), true},
                                          // Line breaks are not trimmed from stored triggers.
                                          {u8("teh"), u8("the"), false},
                                          {u8("gonna"), u8("going"), true},
                                      }));
}

TEST_F(DictionaryLearningServiceTest, UnreadableRulesCountAsAnEmptyDictionary) {
    storeRule("teh");
    // With the table gone, the fetch of the rules fails. "teh" was stored just before, so a false
    // flag in the result shows that the error was taken as an empty dictionary, not that the
    // trigger was unknown.
    ASSERT_TRUE(m_store->database().execute(QStringLiteral("DROP TABLE WordReplacement")));
    EXPECT_EQ(proposals(DictionaryLearningService::buildSuggestions({diff("teh", "the")}, context())),
              (std::vector<Proposal>{{u8("teh"), u8("the"), false}}));
}

TEST_F(DictionaryLearningServiceTest, CommitStoresTheAcceptedNewProposalsAsLearnedRules) {
    storeRule("Kuber");
    warmSharedCache();
    auto suggestions = DictionaryLearningService::buildSuggestions(
        {diff("cubernetes", "Kubernetes"), diff("kuber", "Kubernetes"), diff("teh", "the"), diff("Jon", "John"),
         diff("Cubernetes", "K8s")},
        context());
    ASSERT_EQ(suggestions.size(), 5);
    suggestions[2].isAccepted = false;  // switched off in the sheet
    // A switch in the sheet cannot bring back a proposal that already exists.
    suggestions[1].isAccepted = true;
    // Added after the proposals were built: skipped at commit.
    storeRule("JON", WordReplacement::Source::shortcut);

    // Of the five, index 0 and 4 get stored. Index 1 is refused because its trigger existed when
    // it was proposed, 2 because it is switched off, and 3 because "JON" was stored in the
    // meantime, which is noticed only if the triggers are looked up again here, without regard to
    // case.
    const ModelResult<int> added = DictionaryLearningService::commitSuggestions(suggestions, context());

    ASSERT_TRUE(added) << added.error().description.toStdString();
    EXPECT_EQ(added.value(), 2);
    // Each accepted proposal becomes a rule of its own, also two with the same trigger.
    EXPECT_EQ(learnedRules(), (std::vector<std::pair<QString, QString>>{{u8("cubernetes"), u8("Kubernetes")},
                                                                        {u8("cubernetes"), u8("K8s")}}));
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(WordReplacementService::shared().regexCache().isEmpty());
    // Two learned rules now share this trigger, and the one stored first decides the result.
    EXPECT_EQ(WordReplacementService::shared().applyReplacements(QStringLiteral("deploy to Cubernetes"), context()),
              QStringLiteral("deploy to Kubernetes"));
}

TEST_F(DictionaryLearningServiceTest, CommittingNothingStillSavesAndKeepsTheCache) {
    warmSharedCache();
    WordReplacement* pending = storeRule("teh");
    pending->setReplacementText(QStringLiteral("the"));  // an unsaved edit of someone else's
    auto suggestions = DictionaryLearningService::buildSuggestions({diff("Jon", "John")}, context());
    suggestions[0].isAccepted = false;

    // Having no accepted proposal does not cut the call short: the save still runs and carries the
    // pending edit of "teh" with it, while the cache is left alone because no rule was added.
    const ModelResult<int> added = DictionaryLearningService::commitSuggestions(suggestions, context());

    ASSERT_TRUE(added);
    EXPECT_EQ(added.value(), 0);
    EXPECT_FALSE(context().hasChanges()) << "the context was saved";
    EXPECT_FALSE(WordReplacementService::shared().regexCache().isEmpty());
    EXPECT_TRUE(learnedRules().empty());
    EXPECT_EQ(DictionaryLearningService::commitSuggestions({}, context()).value(), 0);
}

TEST_F(DictionaryLearningServiceTest, AFailedSaveIsReportedAndACommitAgainAddsEachRuleOnce) {
    warmSharedCache();
    const auto suggestions =
        DictionaryLearningService::buildSuggestions({diff("teh", "the"), diff("Jon", "John")}, context());
    // The SQLite trigger aborts each insert into the table, so the save fails with the given
    // message while reads keep working.
    ASSERT_TRUE(m_store->database().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON WordReplacement BEGIN SELECT RAISE(ABORT, 'read-only'); END")));

    const ModelResult<int> failed = DictionaryLearningService::commitSuggestions(suggestions, context());

    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description.contains(QStringLiteral("read-only")))
        << failed.error().description.toStdString();
    EXPECT_FALSE(context().hasChanges()) << "nothing half-committed waits for the next save";
    EXPECT_FALSE(WordReplacementService::shared().regexCache().isEmpty());

    ASSERT_TRUE(m_store->database().execute(QStringLiteral("DROP TRIGGER refuse")));
    // Had the failed attempt left its rules pending, this commit would either store them twice or
    // take them for existing ones; a count of two and exactly two learned rules exclude both.
    const ModelResult<int> added = DictionaryLearningService::commitSuggestions(suggestions, context());
    ASSERT_TRUE(added);
    EXPECT_EQ(added.value(), 2);
    EXPECT_EQ(learnedRules(),
              (std::vector<std::pair<QString, QString>>{{u8("teh"), u8("the")}, {u8("jon"), u8("John")}}));
}

}  // namespace
