// The output filter pass and its conversion steps, over the real regular-expression engine, the real filler
// list and the real settings store (in a folder of this process).
#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/FillerWordManager.h"
#include "cleanup/TranscriptionOutputFilter.h"
#include "platform/base/UserDefaults.h"
#include "support/IsolatedSettings.h"
#include "support/LogCapture.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The key is spelled out here, so the tests fail if the filter starts to read its prompt from
// another setting.
const QString kPromptKey = QStringLiteral("TranscriptionPrompt");
const QString kRemoveFillersKey = QStringLiteral("RemoveFillerWords");
// SetUp stores this prompt for each fixture test. Keep it in mind when adding cases: a short input
// made of whole words from it, such as "punctuation", comes back empty as an echo, whatever rule
// the case was meant to exercise.
const QString kDefaultPrompt = QStringLiteral("Proper punctuation and capitalization.");

// Reads up to the terminating zero, so the argument must be a null-terminated UTF-16 literal. With
// char16_t, escapes outside the basic plane such as \U0001F600 become surrogate pairs, just as
// QString stores them.
QString q(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Turns a result into UTF-8 so that GoogleTest prints readable text on failure. The comparison is
// then byte for byte: a composed and a decomposed é count as different, which lets the tests check
// which form is kept.
std::string shown(const QString& text) {
    return text.toStdString();
}

struct FilterCase {
    const char16_t* input;
    const char16_t* expected;
};

// Gives the filter a known starting point: isolated settings, a fixed prompt, the default filler
// list and a removal policy that the test controls through m_removeFillers. Settings, filler list
// and resolver are shared by the whole process, so SetUp establishes them afresh and TearDown
// undoes what would reach beyond the fixture.
class OutputFilterTest : public ::testing::Test {
protected:
    // Isolation comes before the first write, so that the writes below land in the isolated store
    // and not in the one used before it.
    void SetUp() override {
        isolateStandardDefaults();
        UserDefaults::standard().setString(kPromptKey, kDefaultPrompt);
        UserDefaults::standard().remove(FillerWordManager::fillerWordsKey);
        // The manager is shared, so a list set by an earlier test is still in place here.
        // AChangedFillerListAppliesAtTheNextCall, for one, leaves a list holding just "like";
        // without this reset "um" would no longer count as a filler in the tests after it.
        FillerWordManager::shared().setFillerWords(FillerWordManager::defaultFillerWords());
        // The lambda reads m_removeFillers at the time of the question, so a test can switch
        // removal on and off between two filter calls without installing a new resolver.
        FillerRemovalPolicy::setResolver([this](const std::optional<QString>& appBundleID) {
            m_askedFor.push_back(appBundleID);
            return m_removeFillers;
        });
    }
    void TearDown() override {
        // The resolver holds a pointer to this fixture, which is destroyed after the test. It must
        // be cleared here, or a later filter call, for instance from a test without the fixture,
        // would reach a dead object.
        FillerRemovalPolicy::setResolver({});
        UserDefaults::standard().remove(kPromptKey);
        // Leaves the setting unset, which counts as removal switched on, as
        // DefaultPolicyFollowsTheGlobalSetting shows. A stored false would otherwise carry over to
        // later tests that use the default policy.
        UserDefaults::standard().remove(kRemoveFillersKey);
    }

    // Runs the whole filter without an application. The prompt and m_removeFillers apply to all
    // cases of one call, so a test that needs another setting changes it first and calls this
    // again.
    void expectFiltered(const std::vector<FilterCase>& cases) {
        for (const FilterCase& c : cases) {
            EXPECT_EQ(shown(TranscriptionOutputFilter::filter(q(c.input))), shown(q(c.expected)))
                << "input: " << shown(q(c.input));
        }
    }

    bool m_removeFillers = true;
    // Holds one entry for each question put to the resolver, in call order; nullopt stands for no
    // application.
    std::vector<std::optional<QString>> m_askedFor;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Dropped outputs

TEST_F(OutputFilterTest, OutputsWithoutSpeechAreDropped) {
    // Several rules lead to an empty result here. Text with no letter or number is no speech,
    // sound tags and marked-up blocks are cut out until nothing remains, and known phrases are
    // dropped as a whole. The openings "Subtitles by" and "Please like and" drop the output
    // whatever follows; "subtitles byline" shows that the opening may even end inside a word.
    expectFiltered({
        {u"...", u""},
        {u" - ", u""},
        {u"", u""},
        {u"\u3002\uFF01", u""},  // CJK full stop and exclamation mark only
        {u"\U0001F600", u""},    // an emoji is neither a letter nor a number
        {u"[BLANK_AUDIO]", u""},
        {u"(Music)", u""},
        {u"{laughter}", u""},
        {u"[music playing)", u""},
        {u"[BLANK_AUDIO] [MUSIC]", u""},
        {u"<noise level=\"3\">static\nhiss</noise>", u""},
        {u"Thank you for watching.", u""},
        {u"THANKS FOR WATCHING!", u""},
        {u"  You.  ", u""},
        {u"I", u""},
        {u"...Um...", u""},
        {u"Subtitles by anyone at all", u""},
        {u"subtitles byline", u""},
        {u"Please like and share this video.", u""},
        {u"\"Subtitles by the Amara.org community\"", u""},
    });
}

TEST_F(OutputFilterTest, RealSpeechNearTheDropRulesIsKept) {
    // Each row sits just outside a drop rule. The comma in "Please, like and" breaks the known
    // opening, "Thank you." is shorter than the known phrase, spaces inside the brackets keep "[
    // music ]" from being a tag, and <b> closed by </i> is no matching pair. A tag or a <think>
    // block in the middle goes and leaves a single space between its neighbours.
    expectFiltered({
        {u"Thank you.", u"Thank you."},
        {u"Me", u"Me"},
        {u"[ music ]", u"[ music ]"},
        {u"Hello [laughter] there", u"Hello there"},
        {u"[Music] Let us begin.", u"Let us begin."},
        {u"I said thank you for watching the kids.", u"I said thank you for watching the kids."},
        {u"Please, like and subscribe later.", u"Please, like and subscribe later."},
        {u"<b>bold</i> stays", u"<b>bold</i> stays"},
        {u"Before <think>private\nreasoning</think> after", u"Before after"},
        {u"5", u"5"},
        {u"\u4F60\u597D", u"\u4F60\u597D"},  // CJK letters count as speech
        {u"\u00BD", u"\u00BD"},              // a number without a digit
    });
}

TEST_F(OutputFilterTest, EverySoundTagInAnyBracketsAndCaseIsRemoved) {
    const char16_t* const words[] = {
        u"blank_audio",
        u"blank audio",
        u"silence",
        u"no audio",
        u"no speech",
        u"music",
        u"music playing",
        u"playing music",
        u"upbeat music",
        u"soft music",
        u"gentle music",
        u"dramatic music",
        u"tense music",
        u"somber music",
        u"sad music",
        u"applause",
        u"laughter",
        u"laughs",
        u"laughing",
        u"laugh",
        u"chuckles",
        u"chuckle",
        u"inaudible",
        u"indistinct",
        u"indistinct chatter",
        u"unintelligible",
        u"crosstalk",
        u"noise",
        u"background noise",
        u"static",
        u"beep",
        u"beeping",
        u"buzzing",
        u"humming",
        u"typing",
        u"keyboard clicking",
        u"clicking",
        u"coughing",
        u"cough",
        u"coughs",
        u"sneezes",
        u"sneeze",
        u"breathing",
        u"breath",
        u"exhales",
        u"inhales",
        u"sigh",
        u"sighs",
        u"groans",
        u"clears throat",
        u"throat clearing",
        u"sniffs",
        u"sniffles",
        u"footsteps",
        u"wind",
        u"wind blowing",
        u"rustling",
        u"door closes",
        u"door opens",
        u"phone ringing",
        u"ringing",
        u"bell rings",
        u"thud",
        u"clatter",
    };
    // Guards the table itself: a row lost in an edit would otherwise reduce the coverage without
    // any failure. ASSERT stops the test at once, since the loop would then prove less than the
    // test name says.
    ASSERT_EQ(std::size(words), 64U);
    for (const char16_t* word : words) {
        const QString tag = q(word);
        // Cutting the tag out of "Yes [music] no" leaves a space on both sides, so the expected
        // "Yes no" also proves that the two are folded into one.
        EXPECT_EQ(shown(TranscriptionOutputFilter::filter(QStringLiteral("Yes [") + tag + QStringLiteral("] no"))),
                  "Yes no")
            << shown(tag);
        // Opening and closing brackets need not be of the same kind, and case does not matter:
        // "Yes (MUSIC} no" also becomes "Yes no".
        EXPECT_EQ(
            shown(TranscriptionOutputFilter::filter(QStringLiteral("Yes (") + tag.toUpper() + QStringLiteral("} no"))),
            "Yes no")
            << shown(tag);
    }
    // A word that is not a sound tag, or a tag with a space inside the brackets, stays.
    expectFiltered({{u"Yes [musical] no", u"Yes [musical] no"}, {u"Yes [music ] no", u"Yes [music ] no"}});
}

TEST_F(OutputFilterTest, EverySilencePhraseAloneIsDropped) {
    const char16_t* const phrases[] = {
        u"no filler",
        u"waiting for input",
        u"waiting for transcription",
        u"thank you for watching",
        u"thanks for watching",
        u"like and subscribe",
        u"please subscribe",
        u"don't forget to like and subscribe",
        u"don't forget to subscribe",
        u"subtitles by the amara.org community",
        u"subtitles",
        u"hmm",
        u"hm",
        u"ah",
        u"oh",
        u"uh",
        u"um",
        u"huh",
        u"silence",
        u"you",
        u"i",
        u"it",
        u"the",
        u"a",
        u"and",
        u"but",
        u"or",
    };
    // Removal is off because "um", "uh" and "hmm" are fillers as well. With it on, those rows
    // could come back empty through the filler step and would say nothing about the phrase list.
    m_removeFillers = false;
    for (const char16_t* phrase : phrases) {
        const QString spoken = q(phrase);
        EXPECT_EQ(shown(TranscriptionOutputFilter::filter(spoken)), "") << shown(spoken);
        // The phrase is matched without its surroundings and in any case: for "um" the input is a
        // space, then "UM!" in double quotes and a line feed, and the result is still empty.
        EXPECT_EQ(shown(TranscriptionOutputFilter::filter(QStringLiteral(" \"") + spoken.toUpper() +
                                                          QStringLiteral("!\"\n"))),
                  "")
            << shown(spoken);
        // The whole output must be the phrase: more words make it speech.
        EXPECT_NE(shown(TranscriptionOutputFilter::filter(QStringLiteral("again please ") + spoken)), "")
            << shown(spoken);
    }
    // The apostrophe of the phrases is the ASCII one.
    EXPECT_NE(shown(TranscriptionOutputFilter::filter(q(u"Don\u2019t forget to subscribe"))), "");
}

TEST_F(OutputFilterTest, ShortOutputContainedInThePromptIsAnEcho) {
    // The comparison ignores case as well as spaces and marks at the ends, so "  capitalization!
    // " is an echo. One word that is not in the prompt is enough to save the output: "Proper
    // punctuation and spelling." stays.
    expectFiltered({
        {u"Proper punctuation and capitalization.", u""},
        {u"PROPER PUNCTUATION", u""},
        {u"  capitalization!  ", u""},
        {u"Proper punctuation and spelling.", u"Proper punctuation and spelling."},
    });

    // An echo is made of whole words of the prompt; a short answer inside one of its words is speech.
    expectFiltered({
        {u"punctuation", u""},
        {u"On.", u"On."},
        {u"Capital!", u"Capital!"},
        {u"rope", u"rope"},
    });

    // At most 39 characters: 40 or more are never an echo, even when contained.
    UserDefaults::standard().setString(
        kPromptKey,
        QStringLiteral(
            "Count one two three four five six seven eight, then one two three four five six seven eighty."));
    // Both strings are made of whole words of the prompt set above, which holds "eight," and later
    // "eighty.". Length is therefore the one thing that separates them: 39 characters are dropped,
    // 40 are kept.
    const QString thirtyNine = QStringLiteral("one two three four five six seven eight");
    const QString forty = QStringLiteral("one two three four five six seven eighty");
    // size() counts UTF-16 units, which equals the number of characters for this ASCII text. The
    // two asserts make sure the strings really stand on either side of the limit.
    ASSERT_EQ(thirtyNine.size(), 39);
    ASSERT_EQ(forty.size(), 40);
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(thirtyNine)), "");
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(forty)), shown(forty));
    UserDefaults::standard().setString(
        kPromptKey, QStringLiteral("Write in full sentences with proper punctuation and capitalization please."));
    // A whole-word piece of the prompt well over the limit, 52 characters long, so it is kept as
    // speech.
    const QString fortyFive = QStringLiteral("sentences with proper punctuation and capitalization");
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(fortyFive)), shown(fortyFive));

    // The limit counts characters, not UTF-16 units: 39 emoji-bearing characters still count as 39.
    const QString emojiPrompt =
        QStringLiteral("Note: ") + QString(20, QChar(u'x')) + QStringLiteral("\U0001F44D") + QString(18, QChar(u'y'));
    UserDefaults::standard().setString(kPromptKey, emojiPrompt + QStringLiteral(" end"));
    // The core is one unbroken word in the prompt, with a space on each side, so the whole-word
    // rule is met and the outcome depends on the length alone. Counted in UTF-16 units it would be
    // 40 and would be kept.
    const QString emojiCore = QString(20, QChar(u'x')) + QStringLiteral("\U0001F44D") + QString(18, QChar(u'y'));
    ASSERT_EQ(emojiCore.size(), 40);  // 39 characters, 40 UTF-16 units
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(emojiCore)), "");

    // An empty prompt turns the check off.
    UserDefaults::standard().setString(kPromptKey, QString());
    // The default prompt has 38 characters, below the limit, and is dropped as an echo while it is
    // the stored prompt. Here it survives because there is nothing left to compare it with.
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(kDefaultPrompt)), shown(kDefaultPrompt));
}

TEST_F(OutputFilterTest, PromptEchoComparesCaselessAndCanonicalForms) {
    UserDefaults::standard().setString(
        kPromptKey,
        q(u"Caf\u00E9 au lait in der Stra\u00DFe. \u8BF7\u4F7F\u7528\u6B63\u786E\u7684\u6807\u70B9\u7B26\u53F7\u3002"));
    expectFiltered({
        {u"CAFE\u0301 AU LAIT", u""},              // decomposed é, upper case
        {u"in der STRASSE", u""},                  // ß folds to ss
        {u"\u6B63\u786E\u7684\u6807\u70B9", u""},  // CJK
        {u"Cafe au lait", u"Cafe au lait"},        // an accent is not a case difference
    });
    // Never half of a character: "o" is not contained in "o" + U+0308.
    UserDefaults::standard().setString(kPromptKey, q(u"Go\u0308del"));
    // The stored prompt spells ö as o plus U+0308, while the second input uses the single
    // character U+00D6 in upper case. It is an echo all the same, because both sides are compared
    // in an equivalent form.
    expectFiltered({{u"o", u"o"}, {u"G\u00D6DEL", u""}});
}

// ---------------------------------------------------------------------------------------------------
// Filler words

TEST_F(OutputFilterTest, FillersGoOnlyWhenRemovalIsOnForTheApplication) {
    m_removeFillers = true;
    EXPECT_EQ(
        shown(TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"), QStringLiteral("org.kde.kate"))),
        "So I think");
    m_removeFillers = false;
    EXPECT_EQ(
        shown(TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"), QStringLiteral("org.kde.kate"))),
        "So, um, I think");

    // The application is passed on; no application and an empty identifier both mean none (global setting).
    TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"));
    // A null QString is passed here, while the call before leaves the argument out. Both must
    // reach the resolver as nullopt and not as an identifier that happens to be empty.
    TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"), QString());
    // Four filter calls, four questions: the policy is asked once per call, also when the answer
    // is no. ASSERT keeps the index accesses below within the vector.
    ASSERT_EQ(m_askedFor.size(), 4U);
    EXPECT_EQ(m_askedFor[0], std::optional<QString>(QStringLiteral("org.kde.kate")));
    EXPECT_EQ(m_askedFor[2], std::nullopt);
    EXPECT_EQ(m_askedFor[3], std::nullopt);
}

TEST_F(OutputFilterTest, RemovedFillersLeaveNoSpaceBeforeAMark) {
    m_removeFillers = true;
    expectFiltered({
        {u"I think, um.", u"I think."},
        {u"I think um.", u"I think."},
        {u"Really, uh?", u"Really?"},
        {u"Yes, hmm, (maybe um) fine", u"Yes (maybe) fine"},
        {u"Um, I think, uh, yes", u"I think yes"},
        {u"Okay then. Hmm", u"Okay then."},
        {u"Well um I see", u"Well I see"},
        {u"Humming an umbrella tune", u"Humming an umbrella tune"},
        {u"Use, um, .5 mg", u"Use .5 mg"},
        {u"Open the, uh, .env file", u"Open the .env file"},
        {u"Um, .NET is great", u".NET is great"},
        {u"Um... um... let's go", u"let's go"},
    });
}

TEST_F(OutputFilterTest, DefaultPolicyFollowsTheGlobalSetting) {
    // An empty resolver brings back the built-in policy, so from here on the answer comes from the
    // stored setting and m_removeFillers has no influence.
    FillerRemovalPolicy::setResolver({});
    const QString& key = kRemoveFillersKey;
    // The check for an unset value needs the key to be absent, not merely false.
    UserDefaults::standard().remove(key);
    EXPECT_TRUE(FillerRemovalPolicy::removesFillers(std::nullopt));  // on while unset
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"), QStringLiteral("any.app"))),
              "So I think");

    UserDefaults::standard().setBool(key, false);
    // The built-in policy has no setting per application: an identifier gets the same answer as
    // nullopt, on the line below through the filter without an application.
    EXPECT_FALSE(FillerRemovalPolicy::removesFillers(QStringLiteral("any.app")));
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(QStringLiteral("So, um, I think"))), "So, um, I think");
}

TEST_F(OutputFilterTest, AChangedFillerListAppliesAtTheNextCall) {
    m_removeFillers = true;
    // The new list replaces the old one instead of extending it. "like" now goes with its commas,
    // while "um", a filler in the default list, stays: "It was um, big".
    FillerWordManager::shared().setFillerWords({QStringLiteral("like")});
    EXPECT_EQ(shown(TranscriptionOutputFilter::filter(QStringLiteral("It was, like, um, big"))), "It was um, big");
}

// ---------------------------------------------------------------------------------------------------
// Removal rules

TEST_F(OutputFilterTest, LeadingDashesMarksAndEllipses) {
    // With removal off, nothing but the rules for marks and dashes shapes these results.
    m_removeFillers = false;
    // Dashes at the start go, repeated ones too, together with an opening quote; the closing quote
    // later in the text stays. A dash behind a tag is kept even though it ends up first in the
    // result. Three dots are removed as an ellipsis: "Wait... what" has no sentence end left and
    // "what" stays in lower case, while "So.... yes" keeps its fourth dot, which then makes "Yes"
    // a sentence start.
    expectFiltered({
        {u"- Hello there", u"Hello there"},
        {u"- \"Hello there", u"Hello there"},
        {u"- 'Hello there", u"Hello there"},
        {u"- - Hello there", u"Hello there"},
        {u"\u2013Hello there", u"Hello there"},
        {u"\"Hello\" she said", u"Hello\" she said"},
        {u"[MUSIC] - Hello", u"- Hello"},
        {u"Wait... what", u"Wait what"},
        {u"So.... yes", u"So. Yes"},
        {u"Wait\u2026 what", u"Wait\u2026 what"},  // the ellipsis character is kept
    });
}

TEST_F(OutputFilterTest, TrailingRepeatRemovesOneRepeatedGroup) {
    // The last group of words is compared with the group just before it, ignoring case and marks,
    // and the later copy goes. "we said it, We said it!" thus keeps its first half, comma
    // included. The shortest text cut here has four words; "we go go" with three is left as
    // spoken. When something is cut, the remaining words are joined by single spaces, so the line
    // feed and tab in the "first second third" row disappear.
    const std::vector<FilterCase> cases = {
        {u"I went to the store store.", u"I went to the store"},
        {u"Go go", u"Go go"},
        {u"we go go", u"we go go"},
        {u"one two three one two three", u"one two three"},
        {u"we said it, We said it!", u"we said it,"},
        {u"a b c d c d", u"a b c d"},
        {u"a b c d e f", u"a b c d e f"},
        {u"x one two three one two three", u"x one two three"},
        {u"first\nsecond  third\tthird", u"first second third"},
        {u"ich wohne in der Stra\u00DFe STRASSE", u"ich wohne in der Stra\u00DFe STRASSE"},  // no case folding
        {u"we met at the caf\u00E9 cafe\u0301", u"we met at the caf\u00E9"},                 // canonical equivalence
        {u"\u6211 \u559C\u6B22 \u4F60 \u4F60", u"\u6211 \u559C\u6B22 \u4F60"},
        {u"that is great \U0001F44D \U0001F44D", u"that is great \U0001F44D"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::removeTrailingRepeat(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
    // Only the last group, and only once per call.
    EXPECT_EQ(shown(TranscriptionOutputFilter::removeTrailingRepeat(QStringLiteral("a b b c c c"))), "a b b c c");
}

TEST_F(OutputFilterTest, TrailingPhantomAfterAFinishedSentence) {
    const std::vector<FilterCase> cases = {
        {u"Okay then. Hmm", u"Okay then."},
        {u"Okay then! Huh?", u"Okay then!"},
        {u"We are done?  uh...", u"We are done?"},
        {u"I think hmm", u"I think hmm"},
        {u"Okay. Hmm", u"Okay. Hmm"},
        {u"Ok. Hm", u"Ok. Hm"},
        {u"Okay then. Hmmm", u"Okay then. Hmmm"},
        {u"Das war's. Oh", u"Das war's."},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::removeTrailingPhantom(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
    m_removeFillers = false;
    expectFiltered(
        {{u"Okay then. Hmm", u"Okay then."}, {u"I think hmm", u"I think hmm"}, {u"Okay. Hmm", u"Okay. Hmm"}});
}

TEST_F(OutputFilterTest, SpacingFoldsRunsButKeepsLineFeedsAndSingleTabs) {
    // A run of mixed blanks becomes one space, and so does a pair of no-break spaces, but a lone
    // tab survives. Line feeds inside the text are kept, while those at its ends are trimmed. The
    // word after the blank line gets a capital although "line one" has no full stop.
    expectFiltered({
        {u"one \t  two", u"one two"},
        {u"line one\n\nline two", u"line one\n\nLine two"},
        {u"tab\there", u"tab\there"},
        {u"  padded \n", u"padded"},
        {u"a\u00A0\u00A0b", u"a b"},
    });
}

// ---------------------------------------------------------------------------------------------------
// Privacy of the log

TEST_F(OutputFilterTest, LogLinesCarryLengthsNeverTheText) {
    // Removal is off so that "Hmm" in the fourth call reaches the phantom rule, whose log line is
    // checked below, instead of being taken out as a filler.
    m_removeFillers = false;
    // The capture has to exist before the first filter call, since it is what collects the lines
    // read further down.
    LogCapture log;
    TranscriptionOutputFilter::filter(QStringLiteral("Thank you for watching."));
    TranscriptionOutputFilter::filter(QStringLiteral("Subtitles by Secretname"));
    TranscriptionOutputFilter::filter(QStringLiteral("Proper punctuation"));
    TranscriptionOutputFilter::filter(QStringLiteral("Secretname told me. Hmm"));
    TranscriptionOutputFilter::filter(QStringLiteral("- Secretname"));
    TranscriptionOutputFilter::filter(QStringLiteral("..."));
    const QStringList lines = log.lines();
    const QString all = lines.join(QLatin1Char('\n'));

    // The length is that of the phrase without its full stop: "Thank you for watching" has 22
    // characters, the input 23. The phantom "Hmm" is likewise reported by its 3 characters.
    EXPECT_TRUE(all.contains(QStringLiteral("Silence hallucination detected: '<private, 22 chars>'"))) << shown(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Hallucination prefix detected:"))) << shown(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Prompt echo-back detected:"))) << shown(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Stripped trailing phantom: '<private, 3 chars>'"))) << shown(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Output filter result:"))) << shown(all);
    EXPECT_TRUE(all.contains(QStringLiteral("com.quelvox.app.TranscriptionOutputFilter"))) << shown(all);
    // Covers text from the speaker as well as from the prompt: "punctuation" comes from both. The
    // search ignores case, so a lower-cased copy written to the log would be caught too.
    for (const char* secret : {"Secretname", "watching", "punctuation", "Hmm"})
        EXPECT_FALSE(all.contains(QLatin1String(secret), Qt::CaseInsensitive)) << secret << "\n" << shown(all);
    // The exact number of lines makes an added message fail here, so that whoever adds one has to
    // check what it reveals.
    EXPECT_EQ(lines.filter(QStringLiteral("TranscriptionOutputFilter")).size(), 6) << shown(all);
}

// ---------------------------------------------------------------------------------------------------
// Conversions

TEST(OutputFilterConversions, CapitalizesAfterASentenceEnd) {
    // A capital needs a sentence mark followed by white space, so "3.5" is left alone, but
    // abbreviations are not recognised: "e.g. this" becomes "e.g. This". Just the first character
    // after the space is considered; if it is an emoji or a digit, the word behind it keeps its
    // case. The full upper-case mapping applies, which turns ß into SS, and an accent typed as a
    // combining mark stays with its letter.
    const std::vector<FilterCase> cases = {
        {u"it works. then it fails! why? no idea", u"it works. Then it fails! Why? No idea"},
        {u"version 3.5 is out", u"version 3.5 is out"},
        {u"e.g. this", u"e.g. This"},
        {u"done.\n\nnext line", u"done.\n\nNext line"},
        {u"done. \u00E9lan", u"done. \u00C9lan"},
        {u"done. e\u0301lan", u"done. E\u0301lan"},
        {u"gut. \u00DFo", u"gut. SSo"},
        {u"\u597D\u3002 \u597D", u"\u597D\u3002 \u597D"},
        {u"fine. \U0001F600 yes", u"fine. \U0001F600 yes"},
        {u"end.", u"end."},
        {u"end. ", u"end. "},
        {u"ok. 42 then. Yes", u"ok. 42 then. Yes"},
        {u"\u03B1. \u03B2", u"\u03B1. \u0392"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::capitalizeAfterSentenceEnd(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
}

TEST(OutputFilterConversions, WritesOutSpokenAddressesOnlyWithACueOrASign) {
    const std::vector<FilterCase> cases = {
        {u"My email is info at example dot com", u"My email is info@example.com"},
        {u"I left it at example dot com", u"I left it at example dot com"},
        {u"A-B-C dot sales at example dot com", u"abc.sales@example.com"},
        {u"sales underscore team at company dot co dot uk", u"sales underscore team at company dot co dot uk"},
        {u"my email is sales underscore team at company dot co dot uk", u"my email is sales_team@company.co.uk"},
        {u"reach me at j dot help at mail dot org", u"reach me at j dot help at mail dot org"},
        {u"write to john99 at example.org today", u"write to john99@example.org today"},
        {u"the E-Mail address: Info dash Desk at My dash Site dot IO", u"the E-Mail address: info-desk@my-site.io"},
        {u"j-o-h-n at example dot com", u"john@example.com"},
        {u"my address is bob at example dot community", u"my address is bob at example dot community"},
        {u"my email is bob at home", u"my email is bob at home"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::formatDictatedEmails(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
    // The cue must stand within the 40 characters before the address.
    const QString far =
        QStringLiteral("email: ") + QString(40, QChar(u'x')) + QStringLiteral(" bob at example dot com");
    // Here 48 characters separate the start of "email" from "bob": seven for "email: ", forty x
    // and a space. The cue is out of reach and the text stays.
    EXPECT_EQ(shown(TranscriptionOutputFilter::formatDictatedEmails(far)), shown(far));
    // With 32 x the distance is 7 + 32 + 1 = 40 characters, so the cue just fits into the window.
    const QString near =
        QStringLiteral("email: ") + QString(32, QChar(u'x')) + QStringLiteral(" bob at example dot com");
    EXPECT_EQ(shown(TranscriptionOutputFilter::formatDictatedEmails(near)),
              shown(QStringLiteral("email: ") + QString(32, QChar(u'x')) + QStringLiteral(" bob@example.com")));
    // Several addresses in one text are each written out.
    EXPECT_EQ(shown(TranscriptionOutputFilter::formatDictatedEmails(
                  QStringLiteral("email a1 at x dot com or b2 at y dot org"))),
              "email a1@x.com or b2@y.org");
}

TEST(OutputFilterConversions, NormalizesOneSideOfAnAddress) {
    // Spoken words for marks become the marks and the result is lower-cased. A hyphen beside a
    // single letter is taken as spelling and dropped, so "x-ray.a-b" becomes "xray.ab", whereas
    // the one between the longer words of "my-site" belongs to the name and stays. Dots are not
    // tidied: "a..b" is returned as it is.
    const std::vector<FilterCase> cases = {
        {u"A-B-C dot Sales", u"abc.sales"},
        {u"my-site", u"my-site"},
        {u"x-ray.a-b", u"xray.ab"},
        {u"first dash last", u"first-last"},
        {u"first hyphen last", u"first-last"},
        {u"sales underscore team", u"sales_team"},
        {u"company dot co dot uk", u"company.co.uk"},
        {u"a..b", u"a..b"},
        {u"a--b", u"ab"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::normalizeEmailPart(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
}

TEST(OutputFilterConversions, JoinsSpelledLetters) {
    // Outside addresses the rule is stricter: at least three single letters are needed, so "A-B"
    // stays here although normalizeEmailPart joins "a-b". The chain must also stand alone; a
    // longer word in front or a hyphen left over at the end keeps it as written. The case of the
    // letters is preserved, and É does not count as a letter of such a chain.
    const std::vector<FilterCase> cases = {
        {u"Spell it A-B-C please", u"Spell it ABC please"},
        {u"X-ray", u"X-ray"},
        {u"A-B", u"A-B"},
        {u"j-O-h-N and q-r-s", u"jOhN and qrs"},
        {u"A-B-C-", u"A-B-C-"},
        {u"xx-A-B-C", u"xx-A-B-C"},
        {u"x-A-B-C", u"xABC"},
        {u"\u00C9-B-C", u"\u00C9-B-C"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::joinSpelledLetters(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
}

TEST(OutputFilterConversions, PairsABareQuoteWithItsClosingPhrase) {
    const QString placeholder = TranscriptionOutputFilter::idiomPlaceholder();
    // The marker is framed by U+E000, a private-use character that ordinary dictated text does not
    // contain. It holds neither "quote" nor "unquote", so the voice commands that run later cannot
    // turn the idiom into quotation marks.
    ASSERT_EQ(placeholder, QStringLiteral("\uE000QUQ\uE000"));
    // A lone "quote" becomes "open quote" if a closing phrase follows, which applyVoiceCommands
    // can then translate. It is left alone if "open" or "begin" already precedes it as a whole
    // word, even with a comma between; the "open" inside "reopen" does not count. "quote" directly
    // followed by "unquote" is the idiom and becomes the marker, along with its commas. Without a
    // closing phrase, as in "the word quote means", nothing changes.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("He said quote hello unquote"), QStringLiteral("He said open quote hello unquote")},
        {QStringLiteral("quote hi end quote"), QStringLiteral("open quote hi end quote")},
        {QStringLiteral("Quote it close, quotation"), QStringLiteral("open quote it close, quotation")},
        {QStringLiteral("open quote hi unquote"), QStringLiteral("open quote hi unquote")},
        {QStringLiteral("Begin, quote hi end quote"), QStringLiteral("Begin, quote hi end quote")},
        {QStringLiteral("reopen quote hi unquote"), QStringLiteral("reopen open quote hi unquote")},
        {QStringLiteral("the word quote means"), QStringLiteral("the word quote means")},
        {QStringLiteral("so-called quote unquote experts"),
         QStringLiteral("so-called ") + placeholder + QStringLiteral(" experts")},
        {QStringLiteral("a Quote, Unquote, b"), QStringLiteral("a ") + placeholder + QStringLiteral(" b")},
        {QStringLiteral("a quote-unquote b"), QStringLiteral("a ") + placeholder + QStringLiteral(" b")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(shown(TranscriptionOutputFilter::pairBareQuotes(input)), shown(expected)) << shown(input);
}

TEST(OutputFilterConversions, EverySpokenCommandBecomesItsCharacters) {
    // The expected texts fix the spacing of each command. Line commands take the blanks on both
    // sides and capitalise the next word, opening marks attach to the word after them, closing
    // marks and punctuation to the word before, and symbols such as the slash or the asterisk to
    // both. Both dash phrases give a plain hyphen between spaces.
    const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
        {u"new line", u"alpha\nBeta"},          {u"newline", u"alpha\nBeta"},
        {u"line break", u"alpha\nBeta"},        {u"new paragraph", u"alpha\n\nBeta"},
        {u"next paragraph", u"alpha\n\nBeta"},  {u"bullet point", u"alpha\n- Beta"},
        {u"bullet item", u"alpha\n- Beta"},     {u"em dash", u"alpha - beta"},
        {u"long dash", u"alpha - beta"},        {u"open quote", u"alpha \"beta"},
        {u"open quotation", u"alpha \"beta"},   {u"begin quote", u"alpha \"beta"},
        {u"close quote", u"alpha\" beta"},      {u"end quote", u"alpha\" beta"},
        {u"close quotation", u"alpha\" beta"},  {u"unquote", u"alpha\" beta"},
        {u"end quotation", u"alpha\" beta"},    {u"open parenthesis", u"alpha (beta"},
        {u"open parentheses", u"alpha (beta"},  {u"open paren", u"alpha (beta"},
        {u"close parenthesis", u"alpha) beta"}, {u"close parentheses", u"alpha) beta"},
        {u"close paren", u"alpha) beta"},       {u"semicolon", u"alpha; beta"},
        {u"semi colon", u"alpha; beta"},        {u"exclamation point", u"alpha! beta"},
        {u"exclamation mark", u"alpha! beta"},  {u"question mark", u"alpha? beta"},
        {u"ellipsis", u"alpha... beta"},        {u"dot dot dot", u"alpha... beta"},
        {u"asterisk", u"alpha*beta"},           {u"forward slash", u"alpha/beta"},
        {u"backslash", u"alpha\\beta"},         {u"back slash", u"alpha\\beta"},
        {u"ampersand", u"alpha&beta"},          {u"at sign", u"alpha@beta"},
        {u"hash sign", u"alpha#beta"},          {u"pound sign", u"alpha#beta"},
        {u"percent sign", u"alpha%beta"},       {u"insert period", u"alpha. beta"},
        {u"insert full stop", u"alpha. beta"},  {u"insert comma", u"alpha, beta"},
        {u"insert colon", u"alpha: beta"},      {u"insert dash", u"alpha-beta"},
        {u"insert hyphen", u"alpha-beta"},
    };
    // Protects the table against a row lost in an edit, as the loop would pass just as well with
    // fewer rows.
    ASSERT_EQ(cases.size(), 45U);
    for (const auto& [phrase, expected] : cases) {
        const QString spoken = QStringLiteral("alpha ") + q(phrase) + QStringLiteral(" beta");
        EXPECT_EQ(shown(TranscriptionOutputFilter::applyVoiceCommands(spoken)), shown(q(expected))) << shown(spoken);
        // Any case, and commas between and around the words.
        const QString shouted = QStringLiteral("alpha, ") +
                                q(phrase).toUpper().replace(QLatin1Char(' '), QStringLiteral(", ")) +
                                QStringLiteral(", beta");
        // For "new line" the input is "alpha, NEW, LINE, beta" and the result is the same as
        // without commas. The commas a recogniser puts around a command must therefore be consumed
        // with it and not be left next to the mark.
        EXPECT_EQ(shown(TranscriptionOutputFilter::applyVoiceCommands(shouted)), shown(q(expected))) << shown(shouted);
    }
}

TEST(OutputFilterConversions, VoiceCommandsInContext) {
    // A command at the end leaves its space behind, as in "that is it. ", which the complete
    // filter trims later. A full stop after "close quote" moves inside the quotation marks,
    // whereas a comma there is dropped with the command. Commands match whole words, so "newlines"
    // and "periodic" stay. After a line break the first character gets a capital, and an emoji in
    // that place does not pass it on to the next word.
    const std::vector<FilterCase> cases = {
        {u"buy milk new line eggs", u"buy milk\nEggs"},
        {u"shopping bullet point milk bullet point eggs", u"shopping\n- Milk\n- Eggs"},
        {u"wait, semicolon, then", u"wait; then"},
        {u"that is it insert period", u"that is it. "},
        {u"dir backslash file", u"dir\\file"},
        {u"hello world close quote.", u"hello world.\""},
        {u"say open quote hi close quote, then", u"say \"hi\" then"},
        {u"say open quote hi close quote. then", u"say \"hi.\" then"},
        {u"a newlines b", u"a newlines b"},
        {u"the periodic table", u"the periodic table"},
        {u"list new line \u00E9clair", u"list\n\u00C9clair"},
        {u"list new line \U0001F600 yes", u"list\n\U0001F600 yes"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::applyVoiceCommands(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
}

TEST(OutputFilterConversions, EveryEmojiNameFollowedByEmojiBecomesTheEmoji) {
    // Some names end in another name of the table, and the longer one has to win. If "laughing"
    // were tried before "crying laughing", the input "so crying laughing emoji" would keep the
    // word "crying" in front of the emoji. The same holds for "rolling eyes" and "eyes" or "one
    // hundred" and "hundred".
    const std::vector<std::pair<const char16_t*, const char16_t*>> rows = {
        {u"crying laughing", u"\U0001F602"},
        {u"tears of joy", u"\U0001F602"},
        {u"heart eyes", u"\U0001F60D"},
        {u"broken heart", u"\U0001F494"},
        {u"thumbs up", u"\U0001F44D"},
        {u"thumbs down", u"\U0001F44E"},
        {u"ok hand", u"\U0001F44C"},
        {u"folded hands", u"\U0001F64F"},
        {u"raised hands", u"\U0001F64C"},
        {u"straight face", u"\U0001F610"},
        {u"rolling eyes", u"\U0001F644"},
        {u"check mark", u"\u2705"},
        {u"cross mark", u"\u274C"},
        {u"one hundred", u"\U0001F4AF"},
        {u"blowing a kiss", u"\U0001F618"},
        {u"flexed biceps", u"\U0001F4AA"},
        {u"rolling on the floor", u"\U0001F923"},
        {u"loudly crying", u"\U0001F62D"},
        {u"in love", u"\U0001F970"},
        {u"pleading face", u"\U0001F97A"},
        {u"puppy eyes", u"\U0001F97A"},
        {u"partying face", u"\U0001F973"},
        {u"fingers crossed", u"\U0001F91E"},
        {u"mind blown", u"\U0001F92F"},
        {u"see no evil", u"\U0001F648"},
        {u"star struck", u"\U0001F929"},
        {u"two hearts", u"\U0001F495"},
        {u"eye roll", u"\U0001F644"},
        {u"fire", u"\U0001F525"},
        {u"heart", u"\u2764\uFE0F"},
        {u"laughing", u"\U0001F602"},
        {u"crying", u"\U0001F622"},
        {u"smiling", u"\U0001F60A"},
        {u"smile", u"\U0001F60A"},
        {u"grinning", u"\U0001F600"},
        {u"neutral", u"\U0001F610"},
        {u"thinking", u"\U0001F914"},
        {u"eyes", u"\U0001F440"},
        {u"skull", u"\U0001F480"},
        {u"hundred", u"\U0001F4AF"},
        {u"sparkles", u"\u2728"},
        {u"rocket", u"\U0001F680"},
        {u"party", u"\U0001F389"},
        {u"tada", u"\U0001F389"},
        {u"clapping", u"\U0001F44F"},
        {u"clap", u"\U0001F44F"},
        {u"waving", u"\U0001F44B"},
        {u"wave", u"\U0001F44B"},
        {u"praying", u"\U0001F64F"},
        {u"pray", u"\U0001F64F"},
        {u"winking", u"\U0001F609"},
        {u"wink", u"\U0001F609"},
        {u"sad", u"\U0001F622"},
        {u"angry", u"\U0001F620"},
        {u"cool", u"\U0001F60E"},
        {u"sunglasses", u"\U0001F60E"},
        {u"shrug", u"\U0001F937"},
        {u"facepalm", u"\U0001F926"},
        {u"warning", u"\u26A0\uFE0F"},
        {u"star", u"\u2B50"},
        {u"poop", u"\U0001F4A9"},
        {u"kiss", u"\U0001F618"},
        {u"love", u"\u2764\uFE0F"},
        {u"sleeping", u"\U0001F634"},
        {u"sweat", u"\U0001F605"},
        {u"muscle", u"\U0001F4AA"},
        {u"checkmark", u"\u2705"},
        {u"check", u"\u2705"},
        {u"100", u"\U0001F4AF"},
        {u"rofl", u"\U0001F923"},
        {u"sob", u"\U0001F62D"},
        {u"sobbing", u"\U0001F62D"},
        {u"pleading", u"\U0001F97A"},
        {u"celebrate", u"\U0001F973"},
        {u"celebrating", u"\U0001F973"},
        {u"pouting", u"\U0001F621"},
        {u"mad", u"\U0001F621"},
        {u"hug", u"\U0001F917"},
        {u"hugging", u"\U0001F917"},
        {u"yum", u"\U0001F60B"},
        {u"yummy", u"\U0001F60B"},
        {u"smirk", u"\U0001F60F"},
        {u"grimace", u"\U0001F62C"},
        {u"yikes", u"\U0001F62C"},
        {u"peace", u"\u270C\uFE0F"},
        {u"shocked", u"\U0001F631"},
        {u"screaming", u"\U0001F631"},
        {u"wow", u"\U0001F62E"},
        {u"starstruck", u"\U0001F929"},
        {u"clown", u"\U0001F921"},
        {u"x", u"\u274C"},
        {u"cross", u"\u274C"},
    };
    ASSERT_EQ(rows.size(), 92U);
    for (const auto& [phrase, emoji] : rows) {
        const QString spoken = QStringLiteral("so ") + q(phrase) + QStringLiteral(" emoji");
        // The comparison is exact, so rows with U+FE0F require that variation selector in the
        // output; a heart without it would fail. Just one space may stand between "so" and the
        // emoji.
        EXPECT_EQ(shown(TranscriptionOutputFilter::applyEmojiCommands(spoken)), shown(QStringLiteral("so ") + q(emoji)))
            << shown(spoken);
    }
}

TEST(OutputFilterConversions, EmojiCommandsInContext) {
    // The replacement brings its own space in front of the emoji and takes the blanks that were
    // there, so a command at the very start yields a leading space. The word "emoji" must follow,
    // in any case and possibly after a comma, and both ends are checked for whole words: "fire
    // emojis" and "campfire emoji" stay.
    const std::vector<FilterCase> cases = {
        {u"great job thumbs up emoji", u"great job \U0001F44D"},
        {u"crying laughing emoji", u" \U0001F602"},
        {u"thumbs up", u"thumbs up"},
        {u"Fire, Emoji and more", u" \U0001F525 and more"},
        {u"fire emojis", u"fire emojis"},
        {u"a campfire emoji", u"a campfire emoji"},
        {u"heart emoji heart emoji", u" \u2764\uFE0F \u2764\uFE0F"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(shown(TranscriptionOutputFilter::applyEmojiCommands(q(c.input))), shown(q(c.expected)))
            << shown(q(c.input));
    }
}

TEST_F(OutputFilterTest, ConversionsRunInOrderInsideTheFilter) {
    // Removal is on so that the fillers step takes part too: in "buy milk, um, new line eggs" the
    // filler and its commas must be gone and the line command still be recognised.
    m_removeFillers = true;
    // These results depend on the order of the steps. Bare quotes are paired before the voice
    // commands run, so "quote hello unquote" passes through "open quote hello unquote" to the
    // quoted word. The marker for the idiom is turned back into "quote-unquote" after the
    // commands. Trimming comes late enough to remove the blanks that a command leaves at either
    // end, as with "insert period" and "crying laughing emoji".
    expectFiltered({
        {u"He said quote hello unquote", u"He said \"hello\""},
        {u"so-called quote unquote experts", u"so-called quote-unquote experts"},
        {u"the word quote means", u"the word quote means"},
        {u"that is it insert period", u"that is it."},
        {u"great job thumbs up emoji", u"great job \U0001F44D"},
        {u"crying laughing emoji", u"\U0001F602"},
        {u"My email is info at example dot com. thanks", u"My email is info@example.com. Thanks"},
        {u"Spell it A-B-C please", u"Spell it ABC please"},
        {u"buy milk, um, new line eggs", u"buy milk\nEggs"},
        {u"first point. new paragraph second point", u"first point.\n\nSecond point"},
    });
}
