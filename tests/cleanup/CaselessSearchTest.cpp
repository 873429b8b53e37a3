#include "cleanup/PhraseMatcher.h"
#include "cleanup/TextCharacters.h"
#include "platform/base/Regex.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The shortcuts the cleanup takes to avoid running thousands of patterns over every dictation must find
// exactly what the plain way finds: the phrase automaton what QString::contains() finds, and the search
// that only tries near a word's occurrences what a full pattern search finds, with Unicode case folding.

namespace {

std::vector<qsizetype> containedIn(const QStringList& phrases, const QString& text) {
    std::vector<qsizetype> found;
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        if (!phrases.at(i).isEmpty() && text.contains(phrases.at(i))) {
            found.push_back(i);
        }
    }
    return found;
}

TEST(PhraseMatcher, FindsEveryPhraseThatOccursAndNoOther) {
    struct Case {
        QStringList phrases;
        QString text;
        std::vector<qsizetype> expected;
    };
    const Case cases[] = {
        // Phrases inside and overlapping one another, found through the automaton's fallback links.
        {{"he", "she", "his", "hers"}, "ushers", {0, 1, 3}},
        {{"abcd", "bc", "c", "bcx"}, "abcx", {1, 2, 3}},
        // The same phrase twice is two phrases; an empty one never occurs.
        {{"cat", "", "cat"}, "concatenate", {0, 2}},
        {{"dog"}, "", {}},
        // UTF-16 units outside ASCII and surrogate pairs.
        {{"東京", "\U0001F600 x", "é"}, "in 東京 \U0001F600 x", {0, 1}},
        {{"aaa", "aa"}, "aaaa", {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhraseMatcher(c.phrases).phrasesIn(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(PhraseMatcher, AgreesWithContainsOnRandomTexts) {
    std::mt19937 random(11);
    const auto word = [&random](int maxLength) {
        QString text;
        const int length = std::uniform_int_distribution<int>(1, maxLength)(random);
        for (int i = 0; i < length; ++i) {
            text.append(QChar(u"abcé"[std::uniform_int_distribution<int>(0, 3)(random)]));
        }
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        QStringList phrases;
        for (int i = 0; i < 30; ++i) {
            phrases.append(word(5));
        }
        const QString text = word(60);
        ASSERT_EQ(PhraseMatcher(phrases).phrasesIn(text), containedIn(phrases, text))
            << "round " << round << ": " << text.toStdString();
    }
}

bool isLeadIn(QChar c) {
    return c.isSpace() || c == u',' || c == u';';
}

// Patterns shaped like the filler and voice-command rules: spaces and commas, then a word, then more.
TEST(CaselessSearch, TryingOnlyWhereTheWordStandsFindsWhatAFullSearchFinds) {
    struct Pattern {
        const char* pattern;
        const char* word;
    };
    const Pattern patterns[] = {
        {"(?i)\\s*,?\\s*\\bum\\b\\s*,?\\s*", "um"},
        {"(?i)[,;]?\\s*\\bnew[,\\s]+line\\b[,;]?\\s*", "new"},
        {"(?i)\\s*\\bthumbs[,\\s]+up[,\\s]+emoji\\b", "thumbs"},
        {"(?i)\\s*,?\\s*\\bstrasse\\b\\s*,?\\s*", "strasse"},
        {"(?i)\\s*,?\\s*\\bfish\\b\\s*,?\\s*", "fish"},
        {"(?i)\\s*,?\\s*\\bkilo\\b\\s*,?\\s*", "kilo"},
        {"(?i)\\s*,?\\s*\\bistanbul\\b\\s*,?\\s*", "istanbul"},
    };
    const QString texts[] = {
        QStringLiteral("Um, I think, um, we should, UM ; go. um"),
        QStringLiteral("summer um-brella ,,  um  ,um,um"),
        QStringLiteral("New line new, line;new\u00A0\u00A0line newline NEW  LINE ,; new line"),
        QStringLiteral("thumbs up emoji, THUMBS, UP, EMOJI thumbsup emoji"),
        QStringLiteral("Straße, STRASSE strasse Stra\u017Fse stra\u00DFe"),
        QStringLiteral("\uFB01sh fish FISH \uFB01SH f\u0131sh"),
        QStringLiteral("\u212Ailo kilo KILO \u212A"),
        QStringLiteral("\u0130stanbul istanbul \u0130STANBUL"),
        QStringLiteral("\u00E9um \u0301um u\u0301m \U0001F600um um\U0001F600"),
        QString(),
    };
    for (const Pattern& p : patterns) {
        const auto regex = Regex::compile(QString::fromUtf8(p.pattern));
        ASSERT_TRUE(regex) << p.pattern;
        for (const QString& text : texts) {
            SCOPED_TRACE(p.pattern);
            SCOPED_TRACE(text.toStdString());
            const auto anchored = regex->allMatchesAnchored(
                text, TextCharacters::caselessMatchStarts(text, QString::fromUtf8(p.word)), isLeadIn);
            const auto full = regex->allMatches(text);
            ASSERT_EQ(anchored.size(), full.size());
            for (qsizetype i = 0; i < full.size(); ++i) {
                EXPECT_EQ(anchored[i].start, full[i].start);
                EXPECT_EQ(anchored[i].length, full[i].length);
            }
        }
    }
}

}  // namespace
