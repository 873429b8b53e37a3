#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The character model the cleanup rules are written against. A "character" is a user-perceived
// character (an extended grapheme cluster), so "é" typed as e + U+0301 or a flag emoji counts as one;
// case mappings are the full, locale-independent Unicode ones ("ß" upper-cases to "SS"); texts compare
// equal when they are canonically equivalent. All positions are QString (UTF-16) indices.
//
// Stateless; safe to call from any thread.
class TextCharacters {
public:
    TextCharacters() = delete;

    // Unicode White_Space: spaces of every kind, tabs, line and paragraph breaks.
    static bool isWhiteSpace(char32_t codePoint);
    // General category P (connector, dash, open, close, quotes, other).
    static bool isPunctuation(char32_t codePoint);

    static QString trimmedWhiteSpace(QStringView text);
    // Only spaces (U+0020) and tabs off both ends: line breaks, no-break spaces and other white space
    // stay. The dictionary's triggers are trimmed this way.
    static QString trimmedSpacesAndTabs(QStringView text);
    static QString trimmedPunctuation(QStringView text);
    // The pieces between runs of white space; no empty pieces.
    static QStringList splitAtWhiteSpace(QStringView text);

    static QString lowercased(QStringView text);
    // Full Unicode case folding ("Straße" and "STRASSE" both fold to "strasse"); what case-insensitive
    // matching compares.
    static QString caseFolded(QStringView text);
    static QString uppercased(QStringView text);
    // Every position of `text` where a case-insensitive match of `word` (full case folding, as a "(?i)"
    // pattern compares) may start, ascending; possibly a few more, never fewer. Exact for the common case
    // of an ASCII word in ASCII text. Nothing for an empty word.
    static std::vector<qsizetype> caselessMatchStarts(QStringView text, QStringView word);

    // Every character boundary of `text`, from 0 to text.size() inclusive.
    static QList<qsizetype> characterBoundaries(QStringView text);
    static qsizetype characterCount(QStringView text);
    // The characters of `text`, in order.
    static QStringList characters(QStringView text);
    // characterCount(text) >= count, found without counting past `count`.
    static bool hasAtLeastCharacters(QStringView text, qsizetype count);
    // Every word boundary of `text` (Unicode word rules, dictionary-based for scripts written without
    // spaces), from 0 to text.size() inclusive.
    static QList<qsizetype> wordBoundaries(QStringView text);
    // Start of the character that ends at `end` (0 when `end` is 0).
    static qsizetype previousCharacterStart(QStringView text, qsizetype end);
    // previousCharacterStart() applied `count` times, stopping at 0.
    static qsizetype previousCharacterStart(QStringView text, qsizetype end, qsizetype count);
    // End of the character that starts at `start`.
    static qsizetype nextCharacterEnd(QStringView text, qsizetype start);

    // For one character: whether it is lower case (changes when upper-cased, not when lower-cased).
    static bool isLowercaseCharacter(QStringView character);
    // For one character: whether its first code point is alphabetic or has a numeric value.
    static bool isLetterOrNumberCharacter(QStringView character);
    // For one character: whether its first code point is white space.
    static bool isWhiteSpaceCharacter(QStringView character);

    // The canonical composed form (NFC), so canonically equivalent texts compare equal.
    static QString canonical(QStringView text);
    // Whether `haystack` contains `needle`, ignoring case and treating canonically equivalent forms as
    // equal; a match must start and end on character boundaries. An empty needle is never contained.
    // With `wholeWords` it must start and end on word boundaries: "on" is then not contained in
    // "punctuation", while texts without spaces (Chinese, Japanese) are split by the dictionary.
    static bool caseInsensitiveContains(QStringView haystack, QStringView needle, bool wholeWords = false);
};
