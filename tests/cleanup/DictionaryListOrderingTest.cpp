/*
 * Checks how the dictionary page arranges its rules and remembers which pack sections are open.
 * Rules are sorted newest first and split by source into recent, older and manual lists, while
 * pack rules are grouped by looking up their lower-cased trigger text in a table of packs. The
 * lists handed back hold plain pointers to rules that a test's Rules object owns, so that object
 * must outlive them. The open sections are kept as one comma-separated setting, which togglePack
 * rewrites.
 */
#include "cleanup/DictionaryListOrdering.h"
#include "support/Utf8.h"

#include "cleanup/DictionaryPack.h"
#include "platform/base/UserDefaults.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <memory>
#include <vector>

namespace {

using Source = WordReplacement::Source;
namespace Ordering = DictionaryListOrdering;

const QDateTime kStart(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);

// Rules as the dictionary page holds them: owned here, handed around as pointers.
class Rules {
public:
    // Each rule is dated from a fixed start, so the order depends on the minutes given and not on
    // the clock; rules added without minutes share one date. The rule itself lives on the heap, so
    // the returned pointer stays valid when the vector grows.
    WordReplacement* add(const char* trigger, Source source, int minutesAfterStart = 0) {
        m_owned.push_back(std::make_unique<WordReplacement>(u8(trigger), QStringLiteral("x"), source));
        m_owned.back()->setDateAdded(kStart.addSecs(minutesAfterStart * 60));
        m_all.push_back(m_owned.back().get());
        return m_owned.back().get();
    }
    const std::vector<WordReplacement*>& all() const { return m_all; }

private:
    std::vector<std::unique_ptr<WordReplacement>> m_owned;
    std::vector<WordReplacement*> m_all;
};

QStringList triggers(const std::vector<WordReplacement*>& rules) {
    QStringList texts;
    for (const WordReplacement* rule : rules) {
        texts.push_back(rule->originalText());
    }
    return texts;
}

TEST(DictionaryListOrdering, TextOrderComparesScalarValuesOfTheComposedForms) {
    struct Case {
        const char* lhs;
        const char* rhs;
        bool less;
    };
    // The order is by code point, not by alphabet: "Zebra" comes before "apple" because Z is
    // U+005A and a is U+0061. In the last two rows, U+1D400 is stored in UTF-16 as the pair D835
    // DC00; comparing units would put D835 before FF21, but comparing whole scalar values puts it
    // after.
    const Case cases[] = {
        {"Banana", "apple", true},
        {"apple", "Banana", false},
        {"Zebra", "apple", true},
        {"app", "apple", true},
        {"apple", "app", false},
        {"", "a", true},
        {"a", "a", false},
        {"z", "\u00e9", true},
        // Canonically equivalent: neither comes first.
        {"cafe\u0301", "caf\u00e9", false},
        {"caf\u00e9", "cafe\u0301", false},
        // Composed before comparing: e + U+0301 becomes U+00E9, which sorts after "ez".
        {"ez", "e\u0301", true},
        // U+FF21 before U+1D400, although its UTF-16 unit is the larger one.
        {"\uff21", "\U0001D400", true},
        {"\U0001D400", "\uff21", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ordering::textOrderLess(u8(c.lhs), u8(c.rhs)), c.less) << c.lhs << " < " << c.rhs;
    }
}

TEST(DictionaryListOrdering, NewestFirstKeepsTheGivenOrderOfEqualDates) {
    Rules rules;
    // Given in trigger order, as the page's query yields them.
    rules.add("alpha", Source::manual, 1);
    rules.add("beta", Source::manual, 5);
    rules.add("gamma", Source::manual, 1);
    rules.add("delta", Source::manual, 9);
    rules.add("epsilon", Source::manual, 1);
    // Minute 9, then 5, then the three rules of minute 1 in the order they were added, which an
    // unstable sort would not guarantee.
    EXPECT_EQ(triggers(Ordering::newestFirst(rules.all())),
              (QStringList{u8("delta"), u8("beta"), u8("alpha"), u8("gamma"), u8("epsilon")}));
}

TEST(DictionaryListOrdering, LearnedRulesSplitIntoTheFiveNewestAndTheOlderOnes) {
    Rules rules;
    for (int i = 0; i < 7; ++i) {
        rules.add(QByteArray("learned").append(char('0' + i)).constData(), Source::autoLearned, i);
    }
    // This rule and the next are newer than every learned one, so they would head the recent list
    // if the source were not checked.
    rules.add("shortcut", Source::shortcut, 100);
    rules.add("pack", Source::dictionaryPack, 100);
    EXPECT_EQ(triggers(Ordering::byKind(rules.all()).recent),
              (QStringList{u8("learned6"), u8("learned5"), u8("learned4"), u8("learned3"), u8("learned2")}));
    EXPECT_EQ(triggers(Ordering::byKind(rules.all()).older), (QStringList{u8("learned1"), u8("learned0")}));

    Rules five;
    for (int i = 0; i < 5; ++i) {
        five.add(QByteArray("learned").append(char('0' + i)).constData(), Source::autoLearned, i);
    }
    EXPECT_EQ(Ordering::byKind(five.all()).recent.size(), 5u);
    EXPECT_TRUE(Ordering::byKind(five.all()).older.empty());
    EXPECT_TRUE(Ordering::byKind({}).recent.empty());
}

TEST(DictionaryListOrdering, ManualEntriesIncludeUnknownSourcesNewestFirst) {
    Rules rules;
    rules.add("typed", Source::manual, 1);
    rules.add("learned", Source::autoLearned, 2);
    // The raw source is overwritten after construction, because the constructor takes only the
    // known enum values. Both odd rules must land in the manual list by date, minute 3 before 2
    // before 1, while the learned and the shortcut rule stay out.
    rules.add("odd case", Source::manual, 3)->setSourceRaw(QStringLiteral("Manual"));
    rules.add("imported", Source::manual, 2)->setSourceRaw(QStringLiteral("imported"));
    rules.add("shortcut", Source::shortcut, 9);
    EXPECT_EQ(triggers(Ordering::byKind(rules.all()).manual),
              (QStringList{u8("odd case"), u8("imported"), u8("typed")}));
}

DictionaryPack pack(const char* id, const char* name) {
    return DictionaryPack{u8(id), u8(name), QString(), QString(), u8(id), 0};
}

TEST(DictionaryListOrdering, PackRulesGroupByPackInTextOrder) {
    const DictionaryPack beta = pack("b", "beta");
    const DictionaryPack alpha = pack("a", "Alpha");
    const DictionaryPack gamma = pack("g", "gamma");
    // The keys are in lower case, so "Banana" is found only once its text is lower-cased. "x, y"
    // and " kube" have no key of their own, although "x" and "kube" do, and so they join no group.
    const QHash<QString, QList<DictionaryPack>> lookup{
        {u8("cherry"), {beta}}, {u8("banana"), {beta}}, {u8("apple"), {beta}},
        {u8("kube"), {alpha}},  {u8("x"), {alpha}},     {u8("unused"), {gamma}},
    };
    Rules rules;
    rules.add("cherry", Source::dictionaryPack);
    rules.add("kube", Source::dictionaryPack);
    rules.add("Banana", Source::dictionaryPack);
    rules.add("apple", Source::dictionaryPack);
    rules.add("cherry", Source::manual);               // not a pack rule
    rules.add("edited away", Source::dictionaryPack);  // in no pack file any longer
    rules.add("x, y", Source::dictionaryPack);         // whole text is looked up, not its variants
    rules.add(" kube", Source::dictionaryPack);        // nor trimmed

    const auto groups = Ordering::entriesByPack(rules.all(), lookup);

    ASSERT_EQ(groups.size(), 2u) << "a pack without installed rules has no group";
    EXPECT_EQ(groups[0].pack, alpha);
    EXPECT_EQ(triggers(groups[0].entries), QStringList{u8("kube")});
    EXPECT_EQ(groups[1].pack, beta);
    EXPECT_EQ(triggers(groups[1].entries), (QStringList{u8("Banana"), u8("apple"), u8("cherry")}));
}

// A term two packs hold is listed under each pack the dictionary has, so each pack's section counts all
// of its terms; when neither is had (only the shared rule is stored), under the first of them.
TEST(DictionaryListOrdering, ASharedTermIsListedUnderEachPackTheDictionaryHas) {
    const DictionaryPack medical = pack("medical", "Medical");
    const DictionaryPack hr = pack("hr", "Human Resources");
    const DictionaryPack finance = pack("finance", "Finance");
    // A pack counts as had when a term that belongs to it alone is stored, such as "ekg" or "fmla"
    // here. "hipaa" is in two packs and proves neither, so with only "fmla" stored beside it, it
    // appears in one section. "hsa" stored alone proves no pack and falls to the first in its
    // list.
    const QHash<QString, QList<DictionaryPack>> lookup{
        {u8("hipaa"), {medical, hr}},
        {u8("ekg"), {medical}},
        {u8("fmla"), {hr}},
        {u8("hsa"), {finance, hr}},
    };
    struct Case {
        const char* what;
        std::vector<const char*> stored;
        std::map<QString, QStringList> expected;  // pack name -> its section's triggers
    };
    const Case cases[] = {
        {"both packs had",
         {"hipaa", "ekg", "fmla"},
         {{u8("Medical"), {u8("ekg"), u8("hipaa")}}, {u8("Human Resources"), {u8("fmla"), u8("hipaa")}}}},
        {"only the second had", {"hipaa", "fmla"}, {{u8("Human Resources"), {u8("fmla"), u8("hipaa")}}}},
        {"none had: the first", {"hsa"}, {{u8("Finance"), {u8("hsa")}}}},
    };
    for (const Case& c : cases) {
        Rules rules;
        for (const char* trigger : c.stored) {
            rules.add(trigger, Source::dictionaryPack);
        }
        std::map<QString, QStringList> seen;
        for (const auto& group : Ordering::entriesByPack(rules.all(), lookup)) {
            seen[group.pack.name] = triggers(group.entries);
        }
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST(DictionaryListOrdering, TogglingAPackSection) {
    struct Case {
        const char* stored;
        const char* packId;
        const char* expected;
    };
    // Toggling adds an absent id and removes a present one, then writes the ids sorted and without
    // empty parts: ",a,,b," with "c" gives "a,b,c". Upper and lower case differ, so "Legal" does
    // not switch off "legal" but joins it, in front.
    const Case cases[] = {
        {"a", "b", "a,b"},        {"a,b", "a", "b"},    {"b", "b", ""},        {"", "medical", "medical"},
        {",a,,b,", "c", "a,b,c"}, {",a,,b,", "a", "b"}, {"b,a", "c", "a,b,c"}, {"legal", "Legal", "Legal,legal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ordering::togglePack(u8(c.stored), u8(c.packId)), u8(c.expected)) << c.stored << " ^ " << c.packId;
    }
    EXPECT_EQ(Ordering::expandedPackIds(u8(",a,,b,")), (QStringList{u8("a"), u8("b")}));
}

TEST(DictionaryListOrdering, TogglingAPackSectionStoresTheSetting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(path);
        Ordering::togglePack(QStringLiteral("b"), defaults);
        Ordering::togglePack(QStringLiteral("a"), defaults);
        EXPECT_EQ(defaults.string(Ordering::packsExpandedKey), QStringLiteral("a,b"));
    }
    // The first object is gone by now, so the value can only come from the file.
    UserDefaults reopened(path);
    // The literal key ties the constant to the name in saved settings; under another name, the
    // sections a user left open would be forgotten.
    EXPECT_EQ(reopened.string(QStringLiteral("dict_packsExpanded")), QStringLiteral("a,b"));
    Ordering::togglePack(QStringLiteral("a"), reopened);
    EXPECT_EQ(reopened.string(Ordering::packsExpandedKey), QStringLiteral("b"));
    Ordering::togglePack(QStringLiteral("b"), reopened);
    // A null QString equals an empty one in Qt, so this holds whether the setting is removed or
    // stored as empty text.
    EXPECT_EQ(reopened.string(Ordering::packsExpandedKey), QString());
}

}  // namespace
