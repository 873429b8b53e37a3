#include "recognition/WhisperTextFormatter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace {

// "Kb1 kb2 kb3." — a sentence of exactly `words` word tokens, told apart from its neighbours by `tag`.
QString sentence(int words, char tag) {
    QStringList tokens;
    for (int i = 1; i <= words; ++i) {
        tokens.append(
            QStringLiteral("%1%2%3").arg(i == 1 ? QLatin1Char('K') : QLatin1Char('k')).arg(QLatin1Char(tag)).arg(i));
    }
    return tokens.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// Sentences of the given lengths, tagged a, b, c… in order, joined with single blanks.
QStringList sentences(std::initializer_list<int> lengths) {
    QStringList result;
    char tag = 'a';
    for (int words : lengths) {
        result.append(sentence(words, tag++));
    }
    return result;
}

// Paragraphs given as [first, last) ranges over `all`, separated by an empty line.
QString paragraphs(const QStringList& all, std::initializer_list<std::pair<int, int>> ranges) {
    QStringList texts;
    for (const auto& [first, last] : ranges) {
        texts.append(all.mid(first, last - first).join(QLatin1Char(' ')));
    }
    return texts.join(QStringLiteral("\n\n"));
}

struct FormatCase {
    const char* name;
    QString input;
    QString expected;
};

void PrintTo(const FormatCase& formatCase, std::ostream* out) {
    *out << formatCase.name;
}

const QStringList kSixtyThenTen = sentences({60, 10});
const QStringList kTwelveOfFive = sentences({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
const QStringList kNineOfThree = sentences({3, 3, 3, 3, 3, 3, 3, 3, 3});
const QStringList kSixtyThenNineteen = sentences({60, 19});
const QStringList kSixtyThenTwenty = sentences({60, 20});
const QStringList kFiftyExactly = sentences({25, 25, 25});
const QStringList kFortyNine = sentences({25, 24, 25});
const QStringList kAfterTitle = QStringList{QStringLiteral("Dr. Ann Lee came.")} + sentences({5, 5, 5, 5, 20});
const QStringList kSixtyThenPunctuated = {
    sentence(60, 'a'),
    QStringLiteral("Yes, well; that is: it — really, truly, honestly, frankly, (so) \"very\" 'much' so.")};

class WhisperTextFormatterCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WhisperTextFormatterCases, Formats) {
    EXPECT_EQ(WhisperTextFormatter::format(GetParam().input).toStdString(), GetParam().expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, WhisperTextFormatterCases,
    ::testing::Values(
        FormatCase{"EmptyText", QString(), QString()}, FormatCase{"BlanksOnly", QStringLiteral("  \t  "), QString()},
        FormatCase{"OneLongSentenceStaysOneParagraph", sentence(90, 'a'), sentence(90, 'a')},
        // Two paragraphs at first; the 10-word tail is short enough to join the one before.
        FormatCase{"ShortTailMergesIntoPreviousParagraph", kSixtyThenTen.join(QLatin1Char(' ')),
                   kSixtyThenTen.join(QLatin1Char(' '))},
        FormatCase{"TailOfNineteenWordsMerges", kSixtyThenNineteen.join(QLatin1Char(' ')),
                   kSixtyThenNineteen.join(QLatin1Char(' '))},
        FormatCase{"TailOfTwentyWordsStaysApart", kSixtyThenTwenty.join(QLatin1Char(' ')),
                   paragraphs(kSixtyThenTwenty, {{0, 1}, {1, 2}})},
        // The first group reaches 50 words only at sentence 10 but holds ten substantial sentences, so it
        // is cut after the fourth; the last paragraph has 20 words and stays.
        FormatCase{"FourSubstantialSentencesPerParagraph", kTwelveOfFive.join(QLatin1Char(' ')),
                   paragraphs(kTwelveOfFive, {{0, 4}, {4, 8}, {8, 12}})},
        FormatCase{"ShortSentencesAreNotSubstantial", kNineOfThree.join(QLatin1Char(' ')),
                   kNineOfThree.join(QLatin1Char(' '))},
        FormatCase{"GroupClosesAtFiftyWords", kFiftyExactly.join(QLatin1Char(' ')),
                   paragraphs(kFiftyExactly, {{0, 2}, {2, 3}})},
        FormatCase{"GroupOfFortyNineWordsStaysOpen", kFortyNine.join(QLatin1Char(' ')),
                   kFortyNine.join(QLatin1Char(' '))},
        FormatCase{"SentencesAreRejoinedWithSingleBlanks", QStringLiteral("One two three four.    Five six seven."),
                   QStringLiteral("One two three four. Five six seven.")},
        // Thirteen words and fifteen marks: counting the marks would keep this tail apart.
        FormatCase{"PunctuationDoesNotCountAsWords", kSixtyThenPunctuated.join(QLatin1Char(' ')),
                   kSixtyThenPunctuated.join(QLatin1Char(' '))},
        FormatCase{"UserLineBreaksAndEmptyLinesStay", QStringLiteral("First line here.\n\nSecond line.\nThird."),
                   QStringLiteral("First line here.\n\nSecond line.\nThird.")},
        FormatCase{"EmptyLinesAtTheEndsDisappear", QStringLiteral("\n\n  \nHello there.\n\n\n"),
                   QStringLiteral("Hello there.")},
        FormatCase{"LeadingBlanksAndTabsAreRemoved", QStringLiteral("\t  Indented line.\n\t Second one.  "),
                   QStringLiteral("Indented line.\nSecond one.")},
        FormatCase{"EachLineIsReflowedOnItsOwn",
                   kTwelveOfFive.join(QLatin1Char(' ')) + QStringLiteral("\n\nSign-off line."),
                   paragraphs(kTwelveOfFive, {{0, 4}, {4, 8}, {8, 12}}) + QStringLiteral("\n\nSign-off line.")},
        // Split after "Dr.", the first sentence would not be substantial and the cut would move a sentence.
        FormatCase{"TitlesDoNotEndSentences", kAfterTitle.join(QLatin1Char(' ')),
                   paragraphs(kAfterTitle, {{0, 4}, {4, 6}})}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

}  // namespace
