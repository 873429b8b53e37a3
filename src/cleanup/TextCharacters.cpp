/*
 * Measures, trims, splits and compares UTF-16 text by code point, user-perceived character or
 * word, with ICU supplying the Unicode rules. Positions going in and out are UTF-16 offsets, and
 * returned strings are copies that do not depend on the input view. Segmentation reuses one
 * iterator per thread and kind: a method points it at an alias of the caller's text, walks it,
 * then detaches it before returning. If ICU cannot supply an iterator or a normalizer, the code
 * falls back to simpler boundaries or to the text as given.
 */
#include "cleanup/TextCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// A read-only ICU alias of the view's storage; the view's text must outlive it.
icu::UnicodeString alias(QStringView text) {
    // The `false` tells ICU not to expect a terminating null, since a view may end in the middle
    // of a longer string; only the length counts.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    // Copies the characters, so the result stays valid after the ICU string is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// An unpaired surrogate is returned as it is, and unitsOf() counts it as 1, so loops that step by
// unitsOf() still move forward over malformed text.
char32_t codePointAt(QStringView text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// Needs an `end` of at least 1, since it reads the unit before it. The `end >= 2` test keeps a low
// surrogate at the very start from causing a read in front of the view.
char32_t codePointBefore(QStringView text, qsizetype end) {
    const QChar c = text.at(end - 1);
    if (c.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(end - 2), c);
    return c.unicode();
}

qsizetype unitsOf(char32_t codePoint) {
    return QChar::requiresSurrogates(codePoint) ? 2 : 1;
}

// Shrinks a window from both ends by whole code points, so a surrogate pair is kept or dropped as
// one. If `drop` accepts the whole text, `start` reaches `end` and the result is empty.
template <typename Predicate>
QString trimmedBy(QStringView text, Predicate drop) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        const char32_t c = codePointAt(text, start);
        if (!drop(c))
            break;
        start += unitsOf(c);
    }
    while (end > start) {
        const char32_t c = codePointBefore(text, end);
        if (!drop(c))
            break;
        end -= unitsOf(c);
    }
    return text.mid(start, end - start).toString();
}

// The iterator is not thread-safe, so each thread keeps its own; creating one per call would cost more
// than most of the texts it is used on.
icu::BreakIterator* characterIterator() {
    // The lambda runs once per thread, so a failed creation is remembered as null and not tried
    // again. The thread keeps ownership; callers must check for null and finish with one text
    // before the iterator is given another.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// Points the iterator away from a caller's text that is about to go away.
void forget(icu::BreakIterator& iterator) {
    // Static because the iterator keeps referring to the string it was given rather than copying
    // it.
    static const icu::UnicodeString nothing;
    iterator.setText(nothing);
}

const icu::Normalizer2* normalizer(UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    // The instances belong to ICU and must not be deleted. A mode other than compose selects
    // decomposition.
    const icu::Normalizer2* instance =
        mode == UNORM2_COMPOSE ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

icu::UnicodeString normalized(const icu::UnicodeString& text, UNormalization2Mode mode) {
    const icu::Normalizer2* n = normalizer(mode);
    if (n == nullptr)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = n->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

// Case-folded canonical decomposition: the form in which caseless, canonically equivalent texts are equal.
QString caselessForm(QStringView text) {
    // "É" as one code point becomes "e" plus a combining accent, the same as when letter and
    // accent were separate from the start. Folding can leave text that is not fully decomposed,
    // hence the second pass.
    icu::UnicodeString folded = normalized(alias(text), UNORM2_DECOMPOSE);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return fromIcu(normalized(folded, UNORM2_DECOMPOSE));
}

// Every boundary after the start that `iterator` finds in `text`, appended in order.
void appendBoundaries(icu::BreakIterator& iterator, QStringView text, QList<qsizetype>& boundaries) {
    const icu::UnicodeString subject = alias(text);
    // `subject` has to stay alive until forget(), as the iterator reads through it. setText()
    // places the iterator at 0, so the first next() yields the boundary after the start; callers
    // add the 0 themselves.
    iterator.setText(subject);
    for (int32_t next = iterator.next(); next != icu::BreakIterator::DONE; next = iterator.next())
        boundaries.append(next);
    forget(iterator);
}

}  // namespace

// Follows the Unicode White_Space property, so no-break spaces and line breaks count too.
bool TextCharacters::isWhiteSpace(char32_t codePoint) {
    return u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

// Symbols such as "$" and "+" are not in the Unicode punctuation categories, so
// trimmedPunctuation() keeps them.
bool TextCharacters::isPunctuation(char32_t codePoint) {
    return u_ispunct(static_cast<UChar32>(codePoint));
}

QString TextCharacters::trimmedSpacesAndTabs(QStringView text) {
    // Comparing single units is enough, as neither character can be half of a surrogate pair. Line
    // breaks are kept, unlike in trimmedWhiteSpace().
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin).toString();
}

QString TextCharacters::trimmedWhiteSpace(QStringView text) {
    return trimmedBy(text, isWhiteSpace);
}

QString TextCharacters::trimmedPunctuation(QStringView text) {
    return trimmedBy(text, isPunctuation);
}

QStringList TextCharacters::splitAtWhiteSpace(QStringView text) {
    QStringList pieces;
    // -1 means that no piece is open. A piece opens at the first non-space and closes at the next
    // space, so leading, trailing and repeated white space gives no empty pieces: " a  b " yields
    // "a" and "b".
    qsizetype pieceStart = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = codePointAt(text, i);
        if (isWhiteSpace(c)) {
            if (pieceStart >= 0)
                pieces.append(text.mid(pieceStart, i - pieceStart).toString());
            pieceStart = -1;
        } else if (pieceStart < 0) {
            pieceStart = i;
        }
        i += unitsOf(c);
    }
    if (pieceStart >= 0)
        pieces.append(text.mid(pieceStart).toString());
    return pieces;
}

QString TextCharacters::lowercased(QStringView text) {
    // This constructor copies, so the in-place toLower() cannot touch the caller's text. The root
    // locale keeps the result independent of user settings: "I" gives "i" even where the system
    // language is Turkish.
    icu::UnicodeString copy(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
    return fromIcu(copy.toLower(icu::Locale::getRoot()));
}

QString TextCharacters::caseFolded(QStringView text) {
    // Folding can change the length, as "ß" becomes "ss", so offsets into the result need not fit
    // the source.
    icu::UnicodeString copy(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
    return fromIcu(copy.foldCase(U_FOLD_CASE_DEFAULT));
}

QString TextCharacters::uppercased(QStringView text) {
    icu::UnicodeString copy(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
    return fromIcu(copy.toUpper(icu::Locale::getRoot()));
}

// Lists, in ascending order, the offsets in the unfolded `text` where a caseless match of `word`
// could start. They are candidates, so a caller still has to compare from there. Overlaps are
// included: "aa" in "aaa" gives 0 and 1, while 2 drops out because the text ends. A word that
// folds to nothing gives no starts.
std::vector<qsizetype> TextCharacters::caselessMatchStarts(QStringView text, QStringView word) {
    std::vector<qsizetype> starts;
    const QString folded = caseFolded(word);
    if (folded.isEmpty())
        return starts;
    const auto asciiFolded = [](char16_t u) -> char16_t {
        return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
    };
    // Only a word that folds entirely to ASCII can be ruled out unit by unit; for other words a
    // matching first unit is enough to list an ASCII position.
    const bool asciiWord = std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const char16_t first = folded.at(0).unicode();
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        if (c < 0x80) {
            if (asciiFolded(static_cast<char16_t>(c)) == first) {
                // An ASCII word against ASCII text compares unit by unit; where the text leaves ASCII the
                // folding of what follows decides, so the position stays a candidate.
                bool candidate = true;
                if (asciiWord) {
                    for (qsizetype k = 1; k < folded.size(); ++k) {
                        if (i + k >= text.size()) {
                            candidate = false;
                            break;
                        }
                        const char16_t u = text.at(i + k).unicode();
                        // Leaves the position a candidate. "strasse" meets the "ß" of "straße"
                        // here, and since that one unit folds to two, comparing by index no longer
                        // lines up.
                        if (u >= 0x80)
                            break;
                        if (asciiFolded(u) != folded.at(k).unicode()) {
                            candidate = false;
                            break;
                        }
                    }
                }
                if (candidate)
                    starts.push_back(i);
            }
        } else if (caseFolded(text.mid(i, unitsOf(c))).startsWith(QChar(first))) {
            // Text outside ASCII can fold to an ASCII start: "ß" folds to "ss", so it may begin a
            // word that starts with "s".
            starts.push_back(i);
        }
        i += unitsOf(c);
    }
    return starts;
}

// The list starts with 0 and, for text that is not empty, ends with its size, so two neighbours
// enclose one character. "e" plus a combining accent gives 0 and 2. Empty text gives just 0, which
// is how characterCount() arrives at 0.
QList<qsizetype> TextCharacters::characterBoundaries(QStringView text) {
    QList<qsizetype> boundaries;
    boundaries.append(0);
    if (text.isEmpty())
        return boundaries;
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        // Without break rules, code points are the closest safe unit.
        for (qsizetype i = 0; i < text.size();) {
            i += unitsOf(codePointAt(text, i));
            boundaries.append(i);
        }
        return boundaries;
    }
    appendBoundaries(*iterator, text, boundaries);
    return boundaries;
}

// Spaces and punctuation form segments of their own, so not every segment is a word: "hi you"
// gives 0, 2, 3 and 6.
QList<qsizetype> TextCharacters::wordBoundaries(QStringView text) {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    if (!iterator)
        return characterBoundaries(text);
    QList<qsizetype> boundaries;
    boundaries.append(0);
    if (text.isEmpty())
        return boundaries;
    appendBoundaries(*iterator, text, boundaries);
    return boundaries;
}

qsizetype TextCharacters::characterCount(QStringView text) {
    return characterBoundaries(text).size() - 1;
}

QStringList TextCharacters::characters(QStringView text) {
    const QList<qsizetype> boundaries = characterBoundaries(text);
    QStringList pieces;
    pieces.reserve(boundaries.size() - 1);
    for (qsizetype i = 1; i < boundaries.size(); ++i)
        pieces.append(text.mid(boundaries[i - 1], boundaries[i] - boundaries[i - 1]).toString());
    return pieces;
}

// Stops as soon as `count` characters are seen, so a long text costs little when the threshold is
// small; characterCount() would walk all of it.
bool TextCharacters::hasAtLeastCharacters(QStringView text, qsizetype count) {
    if (count <= 0)
        return true;
    // Every character takes at least one unit.
    if (text.size() < count)
        return false;
    qsizetype seen = 0;
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        for (qsizetype i = 0; i < text.size() && seen < count; ++seen)
            i += unitsOf(codePointAt(text, i));
        return seen >= count;
    }
    const icu::UnicodeString subject = alias(text);
    iterator->setText(subject);
    iterator->first();
    while (seen < count && iterator->next() != icu::BreakIterator::DONE)
        ++seen;
    forget(*iterator);
    return seen >= count;
}

// `end` must not exceed the text size. preceding() finds the last boundary strictly before `end`,
// so an `end` inside a character leads to that character's own start.
qsizetype TextCharacters::previousCharacterStart(QStringView text, qsizetype end) {
    if (end <= 0)
        return 0;
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr)
        return end - unitsOf(codePointBefore(text, end));
    const icu::UnicodeString subject = alias(text);
    iterator->setText(subject);
    const int32_t start = iterator->preceding(static_cast<int32_t>(end));
    forget(*iterator);
    return start == icu::BreakIterator::DONE ? 0 : start;
}

// Sets the text once for all steps, where repeated calls of the other overload would set it for
// each. Stops at 0 when fewer characters are left, and returns `end` unchanged for a count of 0 or
// less.
qsizetype TextCharacters::previousCharacterStart(QStringView text, qsizetype end, qsizetype count) {
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        for (qsizetype i = 0; i < count && end > 0; ++i)
            end = previousCharacterStart(text, end);
        return end;
    }
    const icu::UnicodeString subject = alias(text);
    iterator->setText(subject);
    for (qsizetype i = 0; i < count && end > 0; ++i) {
        const int32_t start = iterator->preceding(static_cast<int32_t>(end));
        end = start == icu::BreakIterator::DONE ? 0 : start;
    }
    forget(*iterator);
    return end;
}

qsizetype TextCharacters::nextCharacterEnd(QStringView text, qsizetype start) {
    if (start >= text.size())
        return text.size();
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr)
        return start + unitsOf(codePointAt(text, start));
    const icu::UnicodeString subject = alias(text);
    iterator->setText(subject);
    // following() finds the first boundary strictly after `start`, so from inside a character it
    // leads to that character's own end.
    const int32_t end = iterator->following(static_cast<int32_t>(start));
    forget(*iterator);
    return end == icu::BreakIterator::DONE ? text.size() : end;
}

bool TextCharacters::isLowercaseCharacter(QStringView character) {
    if (character.isEmpty())
        return false;
    const char32_t first = codePointAt(character, 0);
    // A single code point is judged by its Unicode property, so "ª" counts as lower case although
    // it has no upper-case form.
    if (unitsOf(first) == character.size())
        return u_isULowercase(static_cast<UChar32>(first));
    // A cluster of several code points is lower case when lower-casing keeps it and upper-casing changes it.
    return lowercased(character) == character && uppercased(character) != character;
}

bool TextCharacters::isLetterOrNumberCharacter(QStringView character) {
    if (character.isEmpty())
        return false;
    const auto first = static_cast<UChar32>(codePointAt(character, 0));
    // Only the first code point decides, so combining marks after a letter do not matter. The
    // numeric type adds characters such as "½", which are not alphabetic.
    return u_isUAlphabetic(first) || u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool TextCharacters::isWhiteSpaceCharacter(QStringView character) {
    return !character.isEmpty() && isWhiteSpace(codePointAt(character, 0));
}

// Brings "e" plus a combining accent and the single code point "é" to the same composed form,
// without touching case.
QString TextCharacters::canonical(QStringView text) {
    return fromIcu(normalized(alias(text), UNORM2_COMPOSE));
}

bool TextCharacters::caseInsensitiveContains(QStringView haystack, QStringView needle, bool wholeWords) {
    if (needle.isEmpty())
        return false;
    // Both sides are converted before their lengths are compared, because folding can lengthen
    // text: "ß" does contain "SS". The boundaries below come from the converted haystack, since
    // the offsets found refer to it.
    const QString caselessHaystack = caselessForm(haystack);
    const QString caselessNeedle = caselessForm(needle);
    if (caselessNeedle.isEmpty() || caselessNeedle.size() > caselessHaystack.size())
        return false;
    // "e" is not contained in "é": a match must not cut a character (or, for whole words, a word) in two.
    const QList<qsizetype> boundaries =
        wholeWords ? wordBoundaries(caselessHaystack) : characterBoundaries(caselessHaystack);
    // The search resumes one unit further rather than behind a rejected hit, so overlapping hits
    // are tried too. Whole-word "cat" in "concat cat" is rejected at 3 and accepted at 7, as the
    // boundaries 0, 6, 7 and 10 include both 7 and 10.
    for (qsizetype at = caselessHaystack.indexOf(caselessNeedle); at >= 0;
         at = caselessHaystack.indexOf(caselessNeedle, at + 1)) {
        if (boundaries.contains(at) && boundaries.contains(at + caselessNeedle.size()))
            return true;
    }
    return false;
}
