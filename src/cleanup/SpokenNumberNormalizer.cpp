/*
 * Rewrites spoken English numbers as digits in two passes. Each pass cuts its input into
 * alternating word and non-word tokens, copies what it does not convert, and builds a new string.
 * The first pass handles ordinals after a month name or "the"; the second gathers runs of cardinal
 * words, evaluates them with overflow checks, and adds "$" or "%" when such a word follows. The
 * word tables are keyed by lower-case text, so lookups must use the lower-cased form of a token.
 */
#include "cleanup/SpokenNumberNormalizer.h"

#include <QHash>
#include <QSet>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <string>

namespace {

using Table = QHash<QString, std::int64_t>;

// Holds zero to nineteen, teens included, because evaluate() treats them as one kind. The static
// is built on first use, which the language makes thread-safe, and is only read afterwards.
const Table& units() {
    static const Table table{
        {QStringLiteral("zero"), 0},      {QStringLiteral("one"), 1},       {QStringLiteral("two"), 2},
        {QStringLiteral("three"), 3},     {QStringLiteral("four"), 4},      {QStringLiteral("five"), 5},
        {QStringLiteral("six"), 6},       {QStringLiteral("seven"), 7},     {QStringLiteral("eight"), 8},
        {QStringLiteral("nine"), 9},      {QStringLiteral("ten"), 10},      {QStringLiteral("eleven"), 11},
        {QStringLiteral("twelve"), 12},   {QStringLiteral("thirteen"), 13}, {QStringLiteral("fourteen"), 14},
        {QStringLiteral("fifteen"), 15},  {QStringLiteral("sixteen"), 16},  {QStringLiteral("seventeen"), 17},
        {QStringLiteral("eighteen"), 18}, {QStringLiteral("nineteen"), 19},
    };
    return table;
}

const Table& tens() {
    static const Table table{
        {QStringLiteral("twenty"), 20}, {QStringLiteral("thirty"), 30}, {QStringLiteral("forty"), 40},
        {QStringLiteral("fifty"), 50},  {QStringLiteral("sixty"), 60},  {QStringLiteral("seventy"), 70},
        {QStringLiteral("eighty"), 80}, {QStringLiteral("ninety"), 90},
    };
    return table;
}

// "hundred" sits here so that it counts as a number word and lets an "and" follow, but evaluate()
// handles it apart from the larger scales.
const Table& scales() {
    static const Table table{
        {QStringLiteral("hundred"), 100},
        {QStringLiteral("thousand"), 1'000},
        {QStringLiteral("million"), 1'000'000},
        {QStringLiteral("billion"), 1'000'000'000},
        {QStringLiteral("trillion"), 1'000'000'000'000},
    };
    return table;
}

// "second" is missing on purpose: it is far more often a unit of time than the ordinal 2.
const Table& ordinals() {
    // Compounds such as "twenty first" are not listed; normalizeDateOrdinals() adds a tens word to
    // one of the entries up to 9.
    static const Table table{
        {QStringLiteral("first"), 1},        {QStringLiteral("third"), 3},       {QStringLiteral("fourth"), 4},
        {QStringLiteral("fifth"), 5},        {QStringLiteral("sixth"), 6},       {QStringLiteral("seventh"), 7},
        {QStringLiteral("eighth"), 8},       {QStringLiteral("ninth"), 9},       {QStringLiteral("tenth"), 10},
        {QStringLiteral("eleventh"), 11},    {QStringLiteral("twelfth"), 12},    {QStringLiteral("thirteenth"), 13},
        {QStringLiteral("fourteenth"), 14},  {QStringLiteral("fifteenth"), 15},  {QStringLiteral("sixteenth"), 16},
        {QStringLiteral("seventeenth"), 17}, {QStringLiteral("eighteenth"), 18}, {QStringLiteral("nineteenth"), 19},
        {QStringLiteral("twentieth"), 20},   {QStringLiteral("thirtieth"), 30},
    };
    return table;
}

// Words after a lone number that make it idiomatic ("ten more", "one of them", "fifteen second").
const QSet<QString>& blockedLeadingContexts() {
    // Consulted only for a run of one word: "ten more" stays, while "one hundred more" becomes
    // "100 more".
    static const QSet<QString> set{QStringLiteral("more"),   QStringLiteral("of"),   QStringLiteral("another"),
                                   QStringLiteral("day"),    QStringLiteral("time"), QStringLiteral("moment"),
                                   QStringLiteral("second"), QStringLiteral("thing")};
    return set;
}

// Words before an ordinal that make it a date or a rank ("march first", "the fifth").
bool isDateLead(const QString& lowerWord) {
    static const QSet<QString> set{QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                                   QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                                   QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                                   QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december"),
                                   QStringLiteral("the")};
    return set.contains(lowerWord);
}

bool isMoneyWord(const QString& lowerWord) {
    return lowerWord == u"dollars" || lowerWord == u"dollar" || lowerWord == u"bucks";
}

bool isPercentWord(const QString& lowerWord) {
    return lowerWord == u"percent" || lowerWord == u"percentage";
}

// Ordinals are left out, so the cardinal pass never starts or extends a run on a word like
// "first".
bool isNumberWord(const QString& lowerWord) {
    return units().contains(lowerWord) || tens().contains(lowerWord) || scales().contains(lowerWord);
}

bool isScaleWord(const QString& lowerWord) {
    return scales().contains(lowerWord);
}

bool isWhiteSpace(QStringView text) {
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Spaces and tabs only: a line break ends a spoken number, so "twenty" and "five" on two lines stay two.
bool isInlineWhiteSpace(QStringView text) {
    for (const QChar c : text) {
        if (!c.isSpace() || isLineBreak(c))
            return false;
    }
    return true;
}

QString ordinalSuffix(std::int64_t value) {
    // 11, 12 and 13 take "th" despite their last digit, so the last two digits are checked first:
    // 13 gives "th", while 23 goes on to the switch and gives "rd".
    const std::int64_t lastTwo = value % 100;
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13)
        return QStringLiteral("th");
    switch (value % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// The code point starting at `i`; a lone surrogate stands for itself (and is neither letter nor number).
char32_t codePointAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// No real spoken number has this many words (the largest that fits 64 bits takes about thirty). A longer
// run of number words is left as spoken, which also keeps the scan linear on pathological input.
constexpr qsizetype kMaxRunWords = 64;

}  // namespace

// The ordinal pass must see "march twenty first" with its words intact. The other way round, the
// cardinal pass would turn "twenty" into 20 and leave "march 20 first". The "21st" made by the
// first pass is a single token found in no table, so the second pass copies it.
QString SpokenNumberNormalizer::normalize(const QString& text) {
    return normalizeCardinalsAndUnits(normalizeDateOrdinals(text));
}

// Classifies each grapheme cluster by its first code point and closes a token whenever the class
// flips, so words and separators alternate and no token is empty. "May 5th," yields "May", " ",
// "5th" and ",".
SpokenNumberNormalizer::Tokens SpokenNumberNormalizer::tokenize(const QString& text) {
    Tokens tokens;
    if (text.isEmpty())
        return tokens;
    // Whole user-perceived characters, so a letter with a combining accent stays inside its word.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool startIsWord = false;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype next = finder.toNextBoundary();
        // The finder reports -1 when it has no further boundary; jumping to the end guarantees
        // that the loop moves forward and stops.
        if (next <= position)
            next = text.size();
        const bool isWord = QChar::isLetterOrNumber(codePointAt(text, position));
        if (position == 0) {
            startIsWord = isWord;
        } else if (isWord != startIsWord) {
            const QString raw = text.mid(start, position - start);
            tokens.append({raw, raw.toLower(), startIsWord});
            start = position;
            startIsWord = isWord;
        }
        position = next;
    }
    // The loop closes a token only when the next one begins, so the last one is still open here.
    // `start` is below the text size, so it holds at least one character.
    const QString raw = text.mid(start);
    tokens.append({raw, raw.toLower(), startIsWord});
    return tokens;
}

// An index at or past the end finds nothing. Punctuation on the way blocks the search: in "ten,
// more" nothing follows "ten".
std::optional<SpokenNumberNormalizer::Neighbour> SpokenNumberNormalizer::nextWord(qsizetype i, const Tokens& tokens) {
    for (qsizetype j = qMax<qsizetype>(i, 0); j < tokens.size(); ++j) {
        if (tokens[j].isWord)
            return Neighbour{tokens[j].lower, j};
        if (!isWhiteSpace(tokens[j].raw))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SpokenNumberNormalizer::Neighbour> SpokenNumberNormalizer::previousWord(qsizetype i,
                                                                                      const Tokens& tokens) {
    for (qsizetype j = qMin(i, tokens.size()) - 1; j >= 0; --j) {
        if (tokens[j].isWord)
            return Neighbour{tokens[j].lower, j};
        if (!isWhiteSpace(tokens[j].raw))
            return std::nullopt;
    }
    return std::nullopt;
}

// The cardinal pass tests whether a value is present, not what it is, so "zero" continues a run
// even though its value is 0.
std::optional<std::int64_t> SpokenNumberNormalizer::numericValue(const QString& lowerWord) {
    for (const Table* table : {&units(), &tens(), &scales()}) {
        const auto found = table->constFind(lowerWord);
        if (found != table->constEnd())
            return found.value();
    }
    return std::nullopt;
}

bool SpokenNumberNormalizer::containsScale(const QStringList& lowerWords) {
    for (const QString& word : lowerWords) {
        if (isScaleWord(word))
            return true;
    }
    return false;
}

// Keeps two sums: `current` is the group being built, `total` the groups already closed by
// thousand or larger. For "two hundred thirty four thousand five", `current` goes 2, 200, 230,
// 234; then 234,000 moves to `total`, `current` restarts at 0 and ends at 5, giving 234,005.
// `last` holds the kind of the previous word, so that sequences which are not one number can be
// refused.
std::optional<std::int64_t> SpokenNumberNormalizer::evaluate(const QStringList& lowerWords) {
    enum class Kind { none, unit, tens, scale };
    std::int64_t total = 0;
    std::int64_t current = 0;
    Kind last = Kind::none;
    bool sawNumber = false;

    for (qsizetype index = 0; index < lowerWords.size(); ++index) {
        const QString& word = lowerWords[index];
        if (word == u"and") {
            if (index == lowerWords.size() - 1) {
                std::int64_t sum = 0;
                if (!sawNumber || __builtin_add_overflow(total, current, &sum))
                    return std::nullopt;
                return sum;
            }
            // "and" carries no value and clears the memory of the previous word, so the next one
            // is judged as if it opened a group: "one hundred and five" gives 100 + 5.
            last = Kind::none;
            continue;
        }
        if (const auto unit = units().constFind(word); unit != units().constEnd()) {
            // Two units in a row are separate numbers, as in "one two three", so the run is
            // refused rather than summed to 6.
            if (last == Kind::unit || __builtin_add_overflow(current, unit.value(), &current))
                return std::nullopt;
            last = Kind::unit;
        } else if (const auto ten = tens().constFind(word); ten != tens().constEnd()) {
            // A tens word directly after a unit or another tens word is refused, as in "five
            // twenty".
            if (last == Kind::unit || last == Kind::tens || __builtin_add_overflow(current, ten.value(), &current))
                return std::nullopt;
            last = Kind::tens;
        } else if (word == u"hundred") {
            // "hundred" multiplies the open group instead of closing it, and has to be tested
            // before the scales table, which holds it too. Closed like the larger scales, "two
            // hundred thousand" would come to 200 + 1,000 rather than 200 × 1,000. It needs a
            // positive group to multiply, so a bare "hundred" and "zero hundred" are refused.
            if (!sawNumber || current <= 0 || __builtin_mul_overflow(current, std::int64_t{100}, &current))
                return std::nullopt;
            last = Kind::scale;
        } else if (const auto scale = scales().constFind(word); scale != scales().constEnd()) {
            // A scale cannot open a number, so the "million" in "a million" has no value and stays
            // a word.
            if (!sawNumber)
                return std::nullopt;
            std::int64_t amount = scale.value();
            // The checked built-ins return true when the result does not fit, which turns an
            // oversized number into no value instead of a wrapped one.
            if (current != 0 && __builtin_mul_overflow(current, scale.value(), &amount))
                return std::nullopt;
            if (__builtin_add_overflow(total, amount, &total))
                return std::nullopt;
            current = 0;
            last = Kind::scale;
        } else {
            return std::nullopt;
        }
        sawNumber = true;
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, current, &sum))
        return std::nullopt;
    return sum;
}

QString SpokenNumberNormalizer::groupedDigits(std::int64_t value) {
    const QString digits = QString::fromStdString(std::to_string(value));
    if (value <= 999)
        return digits;
    // Digits only (the value is never negative here), grouped by three from the right.
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    // Size of the short first group, 0 when the length divides by three. For 1234567 it is 1, so
    // commas go in before the digits at index 1 and 4. For 123456 it is 0, and the `i > 0` test
    // below keeps a comma off the front.
    const qsizetype leading = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - leading) % 3 == 0)
            out.append(u',');
        out.append(digits.at(i));
    }
    return out;
}

QString SpokenNumberNormalizer::normalizeDateOrdinals(const QString& text) {
    const Tokens tokens = tokenize(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (!token.isWord) {
            out.append(token.raw);
            continue;
        }
        // The two-word form is tried at the tens word, because once the loop stands on the ordinal
        // its left neighbour is "twenty", which is not a date lead. "march twenty first" gives 20
        // + 1, written as "21st".
        if (const auto ten = tens().constFind(token.lower); ten != tens().constEnd()) {
            const auto next = nextWord(i + 1, tokens);
            const auto previous = previousWord(i, tokens);
            if (next && previous && isDateLead(previous->lower)) {
                const auto ordinal = ordinals().constFind(next->lower);
                // Only ordinals up to 9 combine with a tens word; "twenty" and "tenth" are not
                // summed to 30.
                if (ordinal != ordinals().constEnd() && ordinal.value() <= 9) {
                    const std::int64_t value = ten.value() + ordinal.value();
                    out.append(QString::number(value) + ordinalSuffix(value));
                    // Resuming at the ordinal's token lets the loop step past it, which also drops
                    // the white space between the two words.
                    i = next->index;
                    continue;
                }
            }
        }
        const auto ordinal = ordinals().constFind(token.lower);
        if (ordinal != ordinals().constEnd()) {
            // An ordinal with no month name or "the" before it, as in "we first met", keeps its
            // spelling.
            const auto previous = previousWord(i, tokens);
            if (previous && isDateLead(previous->lower)) {
                out.append(QString::number(ordinal.value()) + ordinalSuffix(ordinal.value()));
                continue;
            }
        }
        out.append(token.raw);
    }
    return out;
}

// At each number word, collects the run that starts there, evaluates it and decides whether to
// convert. `i` moves past the run only on conversion. Otherwise just the first word is copied and
// the scan starts again at the token after it, so a refused run can still contain a number: "five
// twenty one" becomes "five 21".
QString SpokenNumberNormalizer::normalizeCardinalsAndUnits(const QString& text) {
    const Tokens tokens = tokenize(text);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < tokens.size()) {
        const Token& first = tokens[i];
        if (!first.isWord || !isNumberWord(first.lower)) {
            out.append(first.raw);
            ++i;
            continue;
        }

        // Extend the run as far as the words still read as one spoken number.
        QStringList words;
        bool tooLong = false;
        // White space is accepted ahead of the word behind it, so the loop can stop after taking a
        // space that belongs to the text after the number. Only words move this index: in "one
        // hundred and dogs" it stays on "hundred".
        qsizetype lastWord = i;
        for (qsizetype j = i; j < tokens.size(); ++j) {
            const Token& token = tokens[j];
            bool joins = false;
            if (token.isWord && isNumberWord(token.lower)) {
                joins = true;
            } else if (!token.isWord) {
                if (isInlineWhiteSpace(token.raw)) {
                    // nextWord() also looks across line breaks, which is why the inline check has
                    // to come first.
                    const auto next = nextWord(j, tokens);
                    joins = next && (numericValue(next->lower) || (next->lower == u"and" && containsScale(words)));
                }
            } else if (token.lower == u"and") {
                // "and" links parts of one number only after a scale and before another number
                // word: "one hundred and five" is 105, but "twenty and thirty" gives "20 and 30".
                const auto next = nextWord(j + 1, tokens);
                joins = !words.isEmpty() && next && numericValue(next->lower) && containsScale(words);
            }
            if (!joins)
                break;
            if (token.isWord) {
                // Checked before appending, so a run of exactly 64 words is still evaluated. The
                // cap also bounds the work repeated from each starting word when runs are refused.
                if (words.size() == kMaxRunWords) {
                    tooLong = true;
                    break;
                }
                words.append(token.lower);
                lastWord = j;
            }
        }
        const qsizetype k = lastWord + 1;

        const auto value = tooLong ? std::nullopt : evaluate(words);
        if (!value) {
            out.append(first.raw);
            ++i;
            continue;
        }

        const auto following = nextWord(k, tokens);
        const QString followingWord = following ? following->lower : QString();
        const bool money = following && isMoneyWord(followingWord);
        const bool percent = following && isPercentWord(followingWord);
        // A single word converts from 10 up, or at any size before a money or percent word: "five"
        // stays, "twelve" gives "12", "five percent" gives "5%". Longer runs skip this test.
        if (words.size() == 1) {
            const bool convert =
                (*value > 9 || money || percent) && !(following && blockedLeadingContexts().contains(followingWord));
            if (!convert) {
                out.append(first.raw);
                ++i;
                continue;
            }
        }

        const QString digits = groupedDigits(*value);
        if (money) {
            // The sign stands in for the money word, so the scan resumes behind that word: "two
            // hundred dollars" becomes "$200", with the space consumed.
            out.append(u'$' + digits);
            i = following->index + 1;
        } else if (percent) {
            out.append(digits + u'%');
            i = following->index + 1;
        } else {
            out.append(digits);
            // Resuming right after the last number word leaves the separator behind it to be
            // copied unchanged.
            i = k;
        }
    }
    return out;
}
