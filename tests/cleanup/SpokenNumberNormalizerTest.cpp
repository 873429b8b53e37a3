#include "cleanup/SpokenNumberNormalizer.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* input;
    const char* expected;
};

void expectAll(const NumberCase* begin, const NumberCase* end) {
    for (const NumberCase* c = begin; c != end; ++c) {
        const QString input = QString::fromUtf8(c->input);
        EXPECT_EQ(SpokenNumberNormalizer::normalize(input).toStdString(), std::string(c->expected))
            << "input: " << c->input;
    }
}

template <std::size_t N>
void expectAll(const NumberCase (&cases)[N]) {
    expectAll(cases, cases + N);
}

QString repeated(const QString& head, const QString& word, int times) {
    QString text = head;
    for (int i = 0; i < times; ++i)
        text += u' ' + word;
    return text;
}

}  // namespace

TEST(SpokenNumberNormalizer, DatesAndOrdinalsAfterAMonthOrThe) {
    const NumberCase cases[] = {
        {"meet me on march twenty first", "meet me on march 21st"},
        {"the fifth of may", "the 5th of may"},
        {"the first time", "the 1st time"},
        {"first of all", "first of all"},
        // The comma stops the date rule; "twenty" is then a lone number before an unblocked word.
        {"march, twenty first", "march, 20 first"},
        {"wait a second", "wait a second"},
        {"the twenty second", "the twenty second"},
        {"June third", "June 3rd"},
        {"The Eleventh hour", "The 11th hour"},
        {"the twelfth and the thirteenth", "the 12th and the 13th"},
        {"on may thirtieth", "on may 30th"},
        {"december twenty third", "december 23rd"},
        {"january thirty first", "january 31st"},
        {"the twentieth", "the 20th"},
        // A tens word needs an ordinal of nine or less after it; "twenty twelfth" is not a date.
        {"the twenty twelfth", "the 20 twelfth"},
        // A line break between the month and the ordinal is white space to the neighbour search.
        {"march\nfourth", "march\n4th"},
        {"march. fourth", "march. fourth"},
    };
    expectAll(cases);
}

TEST(SpokenNumberNormalizer, CardinalsBecomeGroupedDigitsUnlessSmallOrIdiomatic) {
    const NumberCase cases[] = {
        {"I have twenty five apples", "I have 25 apples"},
        {"I have five apples", "I have five apples"},
        {"ten", "10"},
        {"zero", "zero"},
        {"twelve more", "twelve more"},
        {"one of them", "one of them"},
        {"twelve apples", "12 apples"},
        {"fifteen second", "fifteen second"},
        {"twenty of them", "twenty of them"},
        {"two thousand and five", "2,005"},
        {"one hundred twenty three thousand four hundred fifty six", "123,456"},
        {"one million two hundred thirty four thousand five hundred sixty seven", "1,234,567"},
        {"nine hundred ninety nine", "999"},
        {"one thousand", "1,000"},
        {"Twenty Five", "25"},
        // Runs of two words and more are converted whatever follows them.
        {"twenty five more", "25 more"},
        {"two hundred", "200"},
        // Without a scale word, "and" ends the run: two numbers, not one.
        {"twenty and five", "20 and five"},
        {"seven hundred and", "700 and"},
        {"five twenty", "five 20"},
        {"five six", "five six"},
        {"twenty thirty", "twenty 30"},
        {"thousand", "thousand"},
        {"a hundred", "a hundred"},
        // Punctuation ends a run and every character around a number is kept.
        {"eleven, twelve.", "11, 12."},
        {"(fourteen)", "(14)"},
        {"twenty\tfive", "25"},
        {"  forty  two  ", "  42  "},
    };
    expectAll(cases);
}

TEST(SpokenNumberNormalizer, MoneyAndPercentWords) {
    const NumberCase cases[] = {
        {"five dollars", "$5"},
        {"one million dollars", "$1,000,000"},
        {"twenty percent", "20%"},
        {"a hundred dollars", "a hundred dollars"},
        {"one dollar", "$1"},
        {"thirty bucks please", "$30 please"},
        {"fifty percentage points", "50% points"},
        {"Ten Dollars", "$10"},
        {"two thousand and five dollars", "$2,005"},
        // Punctuation between the number and the unit keeps them apart.
        {"five, dollars", "five, dollars"},
    };
    expectAll(cases);
}

TEST(SpokenNumberNormalizer, LineBreaksEndARunAndStayInPlace) {
    const NumberCase cases[] = {
        {"twenty\nfive", "20\nfive"},
        {"twenty\r\nfive", "20\r\nfive"},
        {"two thousand\nthree", "2,000\nthree"},
        {"line one\n\nline twenty", "line one\n\nline 20"},
    };
    expectAll(cases);
}

TEST(SpokenNumberNormalizer, NumbersTooLargeForSixtyFourBitsStayAsWords) {
    const QString hundreds = repeated(QStringLiteral("nine"), QStringLiteral("hundred"), 10);
    EXPECT_EQ(SpokenNumberNormalizer::normalize(hundreds), hundreds);

    // "hundred" multiplies the group and a scale multiplies it again: 9 × 10^6 × 10^12 fits, ten times
    // that does not, and the words stay (no later word can start a number of its own here).
    EXPECT_EQ(SpokenNumberNormalizer::normalize(QStringLiteral("nine hundred hundred hundred trillion")),
              QStringLiteral("9,000,000,000,000,000,000"));
    const QString product = QStringLiteral("ninety hundred hundred hundred trillion");
    EXPECT_EQ(SpokenNumberNormalizer::normalize(product), product);

    // An overflowing sum: the whole run has no value, so its first word stays and the rest is read afresh.
    EXPECT_EQ(SpokenNumberNormalizer::normalize(
                  QStringLiteral("nine hundred hundred hundred trillion nine hundred hundred hundred trillion")),
              QStringLiteral("nine hundred hundred hundred trillion 9,000,000,000,000,000,000"));

    // The largest value that fits converts; one more is never written as a wrapped value.
    const QString maxWords = QStringLiteral(
        "nine hundred twenty two hundred thirty three hundred seventy two trillion thirty six billion eight "
        "hundred fifty four million seven hundred seventy five thousand eight hundred seven");
    EXPECT_EQ(SpokenNumberNormalizer::normalize(maxWords), QStringLiteral("9,223,372,036,854,775,807"));
    QString overWords = maxWords;
    overWords.replace(QStringLiteral("eight hundred seven"), QStringLiteral("eight hundred eight"));
    const QString over = SpokenNumberNormalizer::normalize(overWords);
    EXPECT_TRUE(over.startsWith(QStringLiteral("nine hundred "))) << over.toStdString();
    EXPECT_FALSE(over.contains(u'-')) << over.toStdString();
    EXPECT_FALSE(over.contains(QStringLiteral("9,223,372,036,854,775,808"))) << over.toStdString();

    // Thousands of number words finish and stay as spoken.
    const QString huge = repeated(QStringLiteral("nine"), QStringLiteral("hundred"), 5000);
    EXPECT_EQ(SpokenNumberNormalizer::normalize(huge), huge);
    const QString longRun = repeated(QStringLiteral("five"), QStringLiteral("six five"), 5000);
    EXPECT_EQ(SpokenNumberNormalizer::normalize(longRun), longRun);
}

TEST(SpokenNumberNormalizer, RunsLongerThanAnyRealNumberStayAsSpoken) {
    // 5 × 10^15 by the word rules, but no one says a number this way; such runs are left alone.
    const QString absurd = repeated(QStringLiteral("five"), QStringLiteral("trillion"), 100);
    EXPECT_EQ(SpokenNumberNormalizer::normalize(absurd), absurd);
    // A long but real number still converts.
    EXPECT_EQ(SpokenNumberNormalizer::normalize(QStringLiteral(
                  "nine hundred and ninety nine billion nine hundred and ninety nine million nine hundred and "
                  "ninety nine thousand nine hundred and ninety nine")),
              QStringLiteral("999,999,999,999"));
}

TEST(SpokenNumberNormalizer, DigitsAreAsciiWithCommaGroupingWhateverTheLocale) {
    const QLocale saved;
    for (const char* name : {"de_DE", "fr_FR", "hi_IN", "ar_EG"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(SpokenNumberNormalizer::normalize(QStringLiteral("one million two hundred thousand")),
                  QStringLiteral("1,200,000"))
            << name;
    }
    QLocale::setDefault(saved);
}

TEST(SpokenNumberNormalizer, TextAroundNumbersComesBackExactlyInAnyScript) {
    const NumberCase cases[] = {
        {"café twenty croissants", "café 20 croissants"},
        {"Straße twenty two", "Straße 22"},
        {"二十 twenty 二十", "二十 20 二十"},
        {"東京 the fifth", "東京 the 5th"},
        {"😀 twelve 😀", "😀 12 😀"},
        // A combining accent belongs to the word it follows, which then is no number word.
        {"twenty\u0301 five", "twenty\u0301 five"},
        {"e\u0301 twelve", "e\u0301 12"},
        // Digits of other scripts are letters-or-numbers, so they are words, not number words.
        {"١٢ twelve", "١٢ 12"},
        {"", ""},
        {"   ", "   "},
        {"...", "..."},
    };
    expectAll(cases);

    // Lone surrogates are kept as they are.
    const QString lone = QStringLiteral("twelve ") + QChar(0xD800) + QStringLiteral(" x ") + QChar(0xDC00);
    EXPECT_EQ(SpokenNumberNormalizer::normalize(lone),
              QStringLiteral("12 ") + QChar(0xD800) + QStringLiteral(" x ") + QChar(0xDC00));
}
