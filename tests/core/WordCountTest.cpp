#include "core/WordCount.h"

#include <QtNumeric>

#include <gtest/gtest.h>

#include <limits>
#include <utility>

TEST(WordCount, WordsAreRunsBetweenUnicodeWhiteSpace) {
    const std::pair<const char*, qint64> cases[] = {
        {"", 0},
        {" \n\t ", 0},
        {"one", 1},
        {"  one  two\n three ", 3},
        {"a   \nb", 2},
        {"non\u00a0breaking space", 3},  // a no-break space parts words as a plain one does
        {"em\u2003space", 2},
        {"ideographic\u3000space", 2},
        {"line\u2028separator", 2},
        {"tab\tand\r\nreturn", 3},
        {"zero\u200bwidth", 1},  // no white space: one word
    };
    for (const auto& [text, words] : cases) {
        EXPECT_EQ(WordCount::of(QString::fromUtf8(text)), words) << '"' << text << '"';
    }
}

TEST(WordCount, WordsPerMinuteTruncateNeedAudioAndStayInRange) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        qint64 words;
        double seconds;
        qint64 perMinute;
    } cases[] = {
        {100, 30, 200}, {1, 120, 0}, {7, 4, 105},      {100, 90, 66},  // 66.67 truncated
        {50, 0, 0},     {50, -1, 0}, {50, qQNaN(), 0}, {kMax, 1e-9, kMax}, {3, 1e-300, kMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordCount::perMinute(c.words, c.seconds), c.perMinute) << c.words << " words in " << c.seconds;
    }
}
