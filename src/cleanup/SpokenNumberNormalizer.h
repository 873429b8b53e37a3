#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Turns numbers the recognizer wrote as words into digits: dates and ordinals after a month name or
// "the" ("march twenty first" → "march 21st"), spoken cardinals into grouped digits ("one million two
// hundred thirty four thousand five hundred sixty seven" → "1,234,567"), money and percent words into
// "$" and "%". Small lone numbers and numbers in idioms ("ten more", "twenty of them") stay as words.
//
// Every character that is not part of a converted number comes back exactly as it was. Digits are
// always ASCII with "," between groups of three, whatever the locale, because the rest of the cleanup
// chain and the user's replacement rules match that form. Text that cannot be read as a number,
// including numbers too large for a signed 64-bit integer, is left as spoken.
//
// Stateless apart from tables built once; safe to call from any thread.
class SpokenNumberNormalizer {
public:
    SpokenNumberNormalizer() = delete;

    static QString normalize(const QString& text);

private:
    // A run of word characters (each a letter or a number) or a run of everything else. The raw
    // pieces joined give the input back exactly.
    struct Token {
        QString raw;
        QString lower;  // raw lower-cased, the form every table is keyed by
        bool isWord = false;
    };
    using Tokens = QList<Token>;

    // A neighbouring word and the index of its token.
    struct Neighbour {
        QString lower;
        qsizetype index = -1;
    };

    static QString normalizeDateOrdinals(const QString& text);
    static QString normalizeCardinalsAndUnits(const QString& text);

    static Tokens tokenize(const QString& text);
    // The first word from token `i` on, unless a non-word token holding more than white space (line
    // breaks included) comes first.
    static std::optional<Neighbour> nextWord(qsizetype i, const Tokens& tokens);
    // The same walking backwards from token `i` − 1.
    static std::optional<Neighbour> previousWord(qsizetype i, const Tokens& tokens);
    // The value of one lower-cased unit, tens or scale word.
    static std::optional<std::int64_t> numericValue(const QString& lowerWord);
    static bool containsScale(const QStringList& lowerWords);
    // The value of a run of lower-cased number words (and "and"); none when the words do not form a
    // number or the value does not fit a signed 64-bit integer.
    static std::optional<std::int64_t> evaluate(const QStringList& lowerWords);
    static QString groupedDigits(std::int64_t value);
};
