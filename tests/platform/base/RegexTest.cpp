/*
 * Checks a regex wrapper through its two ways to a pattern, cached() and compile(), and through
 * matching, replacing and escaping. A bad pattern gives a result that tests as false, so the tests
 * assert the result before they use it. Subjects with accents, Han characters and emoji show that
 * text and positions are handled in QString units.
 */
#include "platform/base/Regex.h"

#include <gtest/gtest.h>

namespace {

struct ReplaceCase {
    const char* pattern;
    const char* subject;
    const char* replacement;
    const char* expected;
};

// The dialect's features the text rules depend on: word boundaries around non-ASCII letters, Unicode
// case folding under (?i), and "$1" templates.
TEST(RegexTest, TemplateReplacementFollowsTheIcuDialect) {
    // In "(a)(b)?" on "a" the second group takes no part, so $2 inserts nothing and "[$2]" becomes
    // "[]". The replacement written \\$1 reaches the regex as \$1, where the backslash turns the
    // reference into plain text. "naïveté" stays as it is because no word boundary lies between
    // its e and t.
    const ReplaceCase cases[] = {
        {"(?i)\\bum\\b", "Um, I think um.", "", ", I think ."},
        {"(?i)\\bcafé\\b", "CAFÉ au lait", "coffee", "coffee au lait"},
        {"(?i)strasse", "STRASSE", "street", "street"},
        {"(\\w+)@(\\w+)", "bob@example", "$2 at $1", "example at bob"},
        {"(a)(b)?", "a", "[$2]", "[]"},
        {"x", "x", "\\$1", "$1"},
        {"\\bnaïve\\b", "naïve naïveté", "N", "N naïveté"},
        {"\\p{Han}+", "说中文 ok", "zh", "zh ok"},
    };
    for (const auto& c : cases) {
        const auto regex = Regex::cached(QString::fromUtf8(c.pattern));
        ASSERT_TRUE(regex) << c.pattern;
        EXPECT_EQ(regex->replaceAllTemplate(QString::fromUtf8(c.subject), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

TEST(RegexTest, LiteralReplacementInsertsDollarsAndBackslashesAsTheyStand) {
    const auto regex = Regex::cached(QStringLiteral("price"));
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->replaceAllLiteral(QStringLiteral("the price"), QStringLiteral("$1 \\n $0")),
              QStringLiteral("the $1 \\n $0"));
}

TEST(RegexTest, EscapedPatternMatchesExactlyItsText) {
    // The third text contains \E, which would end a \Q...\E quotation early, so plain quoting is
    // not enough to pass.
    const QString literals[] = {QStringLiteral("C++"), QStringLiteral("e.g."), QStringLiteral("a\\Eb(c)[d]{2}$^|?*"),
                                QStringLiteral("😀 emoji"), QStringLiteral("tab\there")};
    for (const QString& literal : literals) {
        const auto regex = Regex::compile(Regex::escapedPattern(literal));
        ASSERT_TRUE(regex) << literal.toStdString();
        const QString subject = QStringLiteral("x ") + literal + QStringLiteral(" y");
        const auto match = regex->firstMatch(subject);
        ASSERT_TRUE(match) << literal.toStdString();
        // The prefix "x " is two units long, and an emoji counts as two units in both the match
        // length and size().
        EXPECT_EQ(match->start, 2);
        EXPECT_EQ(match->length, literal.size());
        EXPECT_FALSE(regex->contains(QStringLiteral("something else")));
    }
}

TEST(RegexTest, PositionsAreUtf16IndicesOfTheQString) {
    const auto regex = Regex::cached(QStringLiteral("b+"));
    ASSERT_TRUE(regex);
    const QString subject = QStringLiteral("😀😀 bb 😀 b");
    const auto matches = regex->allMatches(subject);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(subject.mid(matches[0].start, matches[0].length), QStringLiteral("bb"));
    // Each emoji takes two units, so the subject has 12: "bb" starts at 5 and the last b is at 11.
    EXPECT_EQ(matches[1].start, subject.size() - 1);
}

TEST(RegexTest, BadPatternYieldsNothingAndIsRememberedAsSuch) {
    EXPECT_FALSE(Regex::cached(QStringLiteral("(unclosed")));
    // The second request for the same pattern must fail just as the first did.
    EXPECT_FALSE(Regex::cached(QStringLiteral("(unclosed")));
    EXPECT_FALSE(Regex::compile(QStringLiteral("[z-a]")));
}

TEST(RegexTest, EmptyMatchesEndAndKeepText) {
    const auto regex = Regex::cached(QStringLiteral("x*"));
    ASSERT_TRUE(regex);
    // x* matches empty text at 0, 1, 2 and 3 of "abc"; a search that did not step on after an
    // empty match would never end.
    EXPECT_EQ(regex->replaceAllLiteral(QStringLiteral("abc"), QStringLiteral("-")), QStringLiteral("-a-b-c-"));
    EXPECT_EQ(regex->replaceAllLiteral(QString(), QStringLiteral("-")), QStringLiteral("-"));
}

TEST(RegexTest, FirstMatchHonoursTheStartOffset) {
    const auto regex = Regex::cached(QStringLiteral("\\d+"));
    ASSERT_TRUE(regex);
    const auto match = regex->firstMatch(QStringLiteral("12 34"), 2);
    ASSERT_TRUE(match);
    // The search begins at the space, but the position is counted from the start of the subject.
    EXPECT_EQ(match->start, 3);
    EXPECT_FALSE(regex->firstMatch(QStringLiteral("12"), 5));
}

}  // namespace
