#include "polish/LocalPolishService.h"
#include "support/StdString.h"

#include <gtest/gtest.h>

// What a model's rewrite must keep to replace a dictation, and the tidying of a server's reply.

namespace {

// "a a a …" of exactly that many characters: one token, so only the length differs between two of them.
QString repeatedText(qsizetype characters) {
    QString text;
    for (qsizetype i = 0; i < characters; ++i) {
        text += i % 2 == 0 ? u'a' : u' ';
    }
    return text;
}

}  // namespace

TEST(RewriteAcceptance, TokensAreLowerCaseRunsOfLettersMarksAndDigits) {
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Don't stop", {"don", "t", "stop"}},
        {"  ", {}},
        {"...", {}},
        {"Café au lait, 2 cups!", {"café", "au", "lait", "2", "cups"}},
        {"e\u0301t\u00e9 x\u00b2", {"e\u0301t\u00e9", "x\u00b2"}},  // a combining mark and a superscript digit stay
        {"ÜBER-straße", {"über", "straße"}},
        {"one one  one", {"one", "one", "one"}},
    };
    for (const auto& [text, tokens] : cases) {
        EXPECT_EQ(LocalPolishService::tokenize(QString::fromUtf8(text)), tokens) << text;
    }
}

TEST(RewriteAcceptance, AQuestionEndsWithAQuestionMarkOrStartsWithAQuestionWord) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Is it done", true},
        {"It is done?", true},
        {"  ", false},
        {"...", false},
        {"Whom to call", true},
        {"Howdy", false},
        {"  what now  ", true},
        {"It is done? \n", true},
        {"Send it now", false},
        {"WHICH one", true},
        {"?", true},
        {"Shall we", true},
    };
    for (const auto& [text, question] : cases) {
        EXPECT_EQ(LocalPolishService::isQuestion(QString::fromUtf8(text)), question) << text;
    }
}

TEST(RewriteAcceptance, TheFirstFailingTestNamesTheReason) {
    struct Case {
        const char* original;
        QString polished;
        LocalPolishMode mode;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        // New words are not allowed in Clean up, even harmless contractions.
        {"lets meet at noon", QStringLiteral("Let's meet at noon."), LocalPolishMode::cleanup, "introduced-words(2)"},
        {"lets meet at noon", QStringLiteral("Lets meet at noon."), LocalPolishMode::cleanup, ""},
        {"lets meet at noon", QStringLiteral("Let's meet at noon."), LocalPolishMode::email, ""},
        // The same new word twice counts once.
        {"send the file", QStringLiteral("Send the new file, the new one."), LocalPolishMode::cleanup,
         "introduced-words(2)"},
        // A question must stay a question, in every mode.
        {"can you send me the file", QStringLiteral("Please send me the file."), LocalPolishMode::email,
         "question-lost"},
        {"can you send me the file", QStringLiteral("Can you send me the file?"), LocalPolishMode::email, ""},
        // Talking to the user instead of tidying, unless the user said it.
        {"please fix the login page", QStringLiteral("I'm sorry, I didn't understand the login page."),
         LocalPolishMode::email, "canned-phrase"},
        {"i'm sorry i didn't understand the brief", QStringLiteral("I'm sorry, I didn't understand the brief."),
         LocalPolishMode::email, ""},
        // Plain containment: "as an aid" holds "as an ai".
        {"keep the notes handy", QStringLiteral("Keep the notes handy as an aid."), LocalPolishMode::notes,
         "canned-phrase"},
        {"the notes as an aid", QStringLiteral("The notes, as an aid."), LocalPolishMode::notes, ""},
        // Size: 100 characters allow 184 in Clean up and 1200 otherwise; 151 allow 265 and 1208.
        {nullptr, repeatedText(185), LocalPolishMode::cleanup, "size(185>184)"},
        {nullptr, repeatedText(184), LocalPolishMode::cleanup, ""},
        {nullptr, repeatedText(1201), LocalPolishMode::email, "size(1201>1200)"},
        {nullptr, repeatedText(1200), LocalPolishMode::email, ""},
        // Six tokens of which two survive: 0.33 is below Clean up's half, not below the others' 0.15.
        {"alpha beta gamma delta epsilon zeta", QStringLiteral("Alpha beta."), LocalPolishMode::cleanup,
         "overlap(0.33<0.5)"},
        {"alpha beta gamma delta epsilon zeta", QStringLiteral("Alpha beta."), LocalPolishMode::notes, ""},
        {"alpha beta gamma delta epsilon zeta one two three four five six seven",
         QStringLiteral("Alpha, in short, and so on and so forth, as they say in the trade, to be brief."),
         LocalPolishMode::notes, "overlap(0.08<0.15)"},
        // Three tokens are too few to judge overlap.
        {"alpha beta gamma", QStringLiteral("Alpha."), LocalPolishMode::cleanup, ""},
    };
    for (const Case& c : cases) {
        const QString original = c.original ? QString::fromUtf8(c.original) : repeatedText(100);
        const auto reason = LocalPolishService::unfaithfulReason(original, c.polished, c.mode);
        EXPECT_EQ(reason.value_or(QString()).toStdString(), c.reason) << str(c.polished);
    }
}

TEST(RewriteAcceptance, SizeLimitsFollowTheDictationLength) {
    struct Case {
        qsizetype original;
        qsizetype cleanupLimit;
        qsizetype otherLimit;
    };
    for (const Case& c : {Case{100, 184, 1200}, Case{151, 265, 1208}, Case{10, 40, 1200}, Case{1000, 1624, 8000}}) {
        const QString original = repeatedText(c.original);
        EXPECT_FALSE(
            LocalPolishService::unfaithfulReason(original, repeatedText(c.cleanupLimit), LocalPolishMode::cleanup));
        EXPECT_EQ(str(LocalPolishService::unfaithfulReason(original, repeatedText(c.cleanupLimit + 1),
                                                           LocalPolishMode::cleanup)
                          .value_or(QString())),
                  str(QStringLiteral("size(%1>%2)").arg(c.cleanupLimit + 1).arg(c.cleanupLimit)));
        EXPECT_FALSE(LocalPolishService::unfaithfulReason(original, repeatedText(c.otherLimit), LocalPolishMode::code));
        EXPECT_TRUE(
            LocalPolishService::unfaithfulReason(original, repeatedText(c.otherLimit + 1), LocalPolishMode::code));
    }
    // Characters as the user sees them: a flag is one, though it is four UTF-16 units. Thirty characters
    // allow 72; counted in UTF-16 units the reply of 73 characters would pass.
    const QString flagged = QString::fromUtf8("🇩🇪 a").repeated(10);
    const QString longer = flagged + QStringLiteral(" a").repeated(21) + u'!';
    EXPECT_EQ(str(LocalPolishService::unfaithfulReason(flagged, longer, LocalPolishMode::cleanup).value_or(QString())),
              "size(73>72)");
}

TEST(RewriteAcceptance, ReasoningIsStrippedOnlyAtTheStart) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"<think>plan</think>Hello", "Hello"},
        {"  <think>still thinking", ""},
        {"Hello <think>x</think>", "Hello <think>x</think>"},
        {"<think>a</think><think>b</think>Hello", ""},  // the second block counts as open to the end
        {"\n<think>line one\nline two</think>\nHello", "\nHello"},
        {"Hello", "Hello"},
    };
    for (const auto& [reply, expected] : cases) {
        EXPECT_EQ(str(LocalPolishService::stripReasoning(QString::fromUtf8(reply))), expected) << reply;
    }
}

TEST(RewriteAcceptance, SpeakerLabelsAndPreamblesAreCutWhenTextFollows) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Assistant: Hello world", "Hello world"},
        {"User:", "User:"},
        {"  AI :  Hello", "Hello"},
        {"Sure! Here is the cleaned up text:\nHello world", "Hello world"},
        {"Here\u2019s the corrected version: meet at five", "meet at five"},
        {"I edited the file: see below", "see below"},
        {"Here is the polished text:", "Here is the polished text:"},
        {"Assistant: Here is the reformatted text:\n\nMeet at five.", "Meet at five."},
        {"Meet me at: the corrected time", "Meet me at: the corrected time"},  // the colon comes before the word
        {"  plain text  ", "plain text"},
    };
    for (const auto& [reply, expected] : cases) {
        EXPECT_EQ(str(LocalPolishService::stripPreamble(QString::fromUtf8(reply))), expected) << reply;
    }
    // Once the preamble is gone, Clean up rejects what little of the dictation is left.
    const QString tidied = LocalPolishService::stripPreamble(QStringLiteral("I edited the file: see below"));
    EXPECT_TRUE(LocalPolishService::unfaithfulReason(QStringLiteral("i edited the file yesterday see below"), tidied,
                                                     LocalPolishMode::cleanup));
}
