/*
 * Exercises the removal of filler words from text and the upkeep of the list that drives it. Each
 * test has its own temporary directory and settings object, and managers are built over that
 * object, so what one stores a later one can read. Text goes through removeFillers and usually
 * through a helper that folds the spaces left behind, because the removal itself need not tidy
 * them. The list tests check that the words in force, the compiled patterns and the stored value
 * stay in step.
 */
#include "cleanup/FillerWordManager.h"
#include "platform/base/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FillerWordManagerTest : public ::testing::Test {
protected:
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("defaults.json")); }

    // Managers made in one test share m_defaults, so calling this again after changing a setting
    // shows what a fresh manager reads at creation.
    std::unique_ptr<FillerWordManager> makeManager() { return std::make_unique<FillerWordManager>(m_defaults); }

    // Must stay declared before m_defaults: members are initialised in order of declaration, and
    // settingsPath() already uses the directory while m_defaults is being built.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{settingsPath()};
};

// What the output filter does with the spaces a removal leaves: runs folded, ends trimmed.
QString folded(const QString& text) {
    // The class means whitespace other than a line feed, so runs of two or more become one space
    // while line breaks inside the text survive. A single tab is left as it is.
    return Regex::cached(QStringLiteral("[^\\S\\n]{2,}"))->replaceAllLiteral(text, QStringLiteral(" ")).trimmed();
}

// Both strings are UTF-8. The expected one is the text after folding, not the direct result of the
// removal.
struct FillerCase {
    const char* input;
    const char* expected;
};

}  // namespace

TEST_F(FillerWordManagerTest, WithNothingStoredTheDefaultsApplyAndNothingIsWritten) {
    const auto manager = makeManager();

    EXPECT_EQ(manager->fillerWords(), FillerWordManager::defaultFillerWords());
    EXPECT_EQ(manager->fillerWords(),
              QStringList({"uh", "um", "uhm", "umm", "uhh", "uhhh", "ehh", "hmm", "hm", "mmm", "mm", "mh"}));
    // One pattern per word, for twelve default words.
    EXPECT_EQ(manager->fillerWordRegexes().size(), 12);
    EXPECT_FALSE(m_defaults.contains(FillerWordManager::fillerWordsKey));
    // Falling back to the defaults must not save them, so not even the settings file comes into
    // being.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(FillerWordManagerTest, StoredListIsReadAtCreationAndAWrongTypeCountsAsAbsent) {
    m_defaults.setStringList(FillerWordManager::fillerWordsKey, {QStringLiteral("like"), QStringLiteral("so")});
    EXPECT_EQ(makeManager()->fillerWords(), QStringList({"like", "so"}));

    // A plain string under the list's key is not read as a list of one word; the defaults apply.
    m_defaults.setString(FillerWordManager::fillerWordsKey, QStringLiteral("um"));
    EXPECT_EQ(makeManager()->fillerWords(), FillerWordManager::defaultFillerWords());

    // An empty list, unlike an absent one, is a choice that is kept: there is nothing to remove,
    // the manager reports itself disabled and the text comes back with its "um".
    m_defaults.setStringList(FillerWordManager::fillerWordsKey, {});
    const auto empty = makeManager();
    EXPECT_TRUE(empty->fillerWords().isEmpty());
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_EQ(empty->removeFillers(QStringLiteral("um, yes")), QStringLiteral("um, yes"));
}

TEST_F(FillerWordManagerTest, ChangingTheListStoresItAndRecompilesAtOnce) {
    const auto manager = makeManager();
    int changed = 0;
    // The handler runs inside the call that emits the signal, so the count is already up when
    // setFillerWords returns.
    QObject::connect(manager.get(), &FillerWordManager::fillerWordsChanged, [&changed] { ++changed; });

    manager->setFillerWords({QStringLiteral("like")});

    EXPECT_EQ(changed, 1);
    EXPECT_EQ(m_defaults.stringList(FillerWordManager::fillerWordsKey), QStringList({"like"}));
    // A second settings object over the same path reads the file, which shows that the list
    // reached the disk and not just memory.
    EXPECT_EQ(UserDefaults(settingsPath()).stringList(FillerWordManager::fillerWordsKey), QStringList({"like"}));
    EXPECT_EQ(manager->fillerWordRegexes().size(), 1);
    // "like" goes with the commas on both sides. "um" stays because the new list replaces the
    // defaults, and "likely" stays because only whole words match.
    EXPECT_EQ(folded(manager->removeFillers(QStringLiteral("it was, like, um, likely"))),
              QStringLiteral("it was um, likely"));
}

TEST_F(FillerWordManagerTest, RemovesWholeFillerWordsInAnyCaseWithTheirCommas) {
    const auto manager = makeManager();
    // "uhhhh" has four h's while the longest listed form has three, so it counts as another word.
    // Text made only of fillers ends up empty.
    const FillerCase cases[] = {
        {"Um, I think, uh, yes", "I think yes"},
        {"So, um, I think", "So I think"},
        {"Humming umbrella", "Humming umbrella"},
        {"HMM yes UHH no", "yes no"},
        {"uhhhh", "uhhhh"},
        {"um um um", ""},
    };
    for (const FillerCase& c : cases) {
        EXPECT_EQ(folded(manager->removeFillers(QString::fromUtf8(c.input))).toStdString(), std::string(c.expected))
            << "input: " << c.input;
    }
}

TEST_F(FillerWordManagerTest, FillerBeforeAClosingMarkLeavesNoSpaceBeforeIt) {
    const auto manager = makeManager();
    const FillerCase cases[] = {
        {"I think, um.", "I think."},
        {"I think um.", "I think."},
        {"Is it, uh?", "Is it?"},
        {"yes, um!", "yes!"},
        {"first, um; second", "first; second"},
        {"a note (um) here", "a note () here"},
        {"I said \"(um) there\"", "I said \"() there\""},
        {"she said \u201Cyes, um\u201D", "she said \u201Cyes\u201D"},
        {"\u306F\u3044 um\u3002", "\u306F\u3044\u3002"},
        {"I think, um", "I think"},
        // Not before a mark: the filler still leaves one space so the words stay apart.
        {"so um & then", "so & then"},
        // A filler spoken as a sentence of its own takes its mark with it.
        {"Um. I think so", "I think so"},
        {"Okay. Um. Let's go", "Okay. Let's go"},
        {"Right? Uh... fine", "Right? fine"},
        {"Done. Um.", "Done."},
        // Fillers one after the other, each with its marks.
        {"Um... um... let's go", "let's go"},
    };
    for (const FillerCase& c : cases) {
        const QString removed = manager->removeFillers(QString::fromUtf8(c.input));
        EXPECT_EQ(folded(removed).toStdString(), std::string(c.expected)) << "input: " << c.input;
        // Looks at the text before folding. Folding shrinks a run to one space but never removes
        // it, so the removal itself has to take the space before a mark.
        EXPECT_FALSE(Regex::cached(QStringLiteral("\\s[.,!?;:\u3002]"))->contains(removed)) << "input: " << c.input;
    }
}

// A full stop right before a letter or a digit begins a word (".5", ".env", ".NET"): it is not the
// filler's own punctuation, and the word keeps its space and its full stop.
TEST_F(FillerWordManagerTest, AWordBeginningWithAFullStopIsNotTheFillersMark) {
    const auto manager = makeManager();
    // The last case is the contrast: in "um. Then" a space follows the full stop, so it ends the
    // sentence and moves up to "Use".
    const FillerCase cases[] = {
        {"Use, um, .5 mg", "Use .5 mg"},        {"Open the, uh, .env file", "Open the .env file"},
        {"Um, .NET is great", ".NET is great"}, {"It costs, um, .99 cents", "It costs .99 cents"},
        {"Use, um. Then go", "Use. Then go"},
    };
    for (const FillerCase& c : cases) {
        EXPECT_EQ(folded(manager->removeFillers(QString::fromUtf8(c.input))).toStdString(), std::string(c.expected))
            << "input: " << c.input;
    }
}

TEST_F(FillerWordManagerTest, WordsAreLiteralAndMatchAcrossScriptsCaseInsensitively) {
    const auto manager = makeManager();
    // Entries are matched as literal text: "u.h" must not match "uxh", and "(?" would not even
    // compile as a pattern. It still gets a pattern of its own, yet the text containing it comes
    // back unchanged.
    manager->setFillerWords({QStringLiteral("ähm"), QStringLiteral("u.h"), QStringLiteral("STRASSE"),
                             QStringLiteral("えーと"), QStringLiteral("(?"), QStringLiteral("  ")});

    // The blank entry is left out rather than matching everywhere.
    EXPECT_EQ(manager->fillerWordRegexes().size(), 5);
    const FillerCase cases[] = {
        {"Also, ÄHM, ich denke", "Also ich denke"},
        {"ähnlich", "ähnlich"},
        {"uxh u.h yes", "uxh yes"},
        {"die strasse", "die"},
        {"えーと はい", "はい"},
        {"keep (? this", "keep (? this"},
    };
    for (const FillerCase& c : cases) {
        EXPECT_EQ(folded(manager->removeFillers(QString::fromUtf8(c.input))).toStdString(), std::string(c.expected))
            << "input: " << c.input;
    }
}

TEST_F(FillerWordManagerTest, AddAndRemoveWordIgnoreCaseAndSurroundingSpace) {
    const auto manager = makeManager();

    // The word is trimmed but keeps its capital and goes to the end of the list. "UM" is refused
    // as a duplicate of "um", and so is a blank word, which leaves 12 + 1 = 13 patterns.
    EXPECT_TRUE(manager->addWord(QStringLiteral("  Like ")));
    EXPECT_FALSE(manager->addWord(QStringLiteral("UM")));
    EXPECT_FALSE(manager->addWord(QStringLiteral("   ")));
    // Stops here on an empty list, because last() requires at least one element.
    ASSERT_FALSE(manager->fillerWords().isEmpty()) << "the word was not added";
    EXPECT_EQ(manager->fillerWords().last(), QStringLiteral("Like"));
    EXPECT_EQ(manager->fillerWordRegexes().size(), 13);

    manager->removeWord(QStringLiteral(" um"));
    EXPECT_FALSE(manager->fillerWords().contains(QStringLiteral("um")));
    // Shows that removing a word also drops its pattern, not just its entry in the list.
    EXPECT_EQ(manager->removeFillers(QStringLiteral("um")), QStringLiteral("um"));
    EXPECT_EQ(m_defaults.stringList(FillerWordManager::fillerWordsKey), manager->fillerWords());

    // A new manager over the same settings picks the edited list up.
    EXPECT_EQ(UserDefaults(settingsPath()).stringList(FillerWordManager::fillerWordsKey), manager->fillerWords());
}
