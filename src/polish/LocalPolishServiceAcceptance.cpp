// Whether a rewrite may replace the dictation, and the tidying of a server's reply before that is judged.
// A model asked to tidy a dictation sometimes answers it, apologises, adds or drops content, or wraps the
// text in reasoning or a preamble; these rules catch that.
#include "polish/LocalPolishService.h"

#include "cleanup/TextCharacters.h"
#include "platform/base/Regex.h"

#include <QSet>
#include <QString>

#include <array>

namespace {

// Tested against the first word of a dictation.
const QSet<QString>& questionWords() {
    // Built once, on the first call. The entries are lower case because tokenize lowers its input.
    // An apostrophe ends a token, so "What's" gives "what" and "s" and needs no entry of its own.
    static const QSet<QString> words = {
        QStringLiteral("did"),    QStringLiteral("do"),    QStringLiteral("does"),  QStringLiteral("is"),
        QStringLiteral("are"),    QStringLiteral("was"),   QStringLiteral("were"),  QStringLiteral("am"),
        QStringLiteral("can"),    QStringLiteral("could"), QStringLiteral("will"),  QStringLiteral("would"),
        QStringLiteral("should"), QStringLiteral("shall"), QStringLiteral("may"),   QStringLiteral("might"),
        QStringLiteral("have"),   QStringLiteral("has"),   QStringLiteral("had"),   QStringLiteral("how"),
        QStringLiteral("what"),   QStringLiteral("why"),   QStringLiteral("when"),  QStringLiteral("where"),
        QStringLiteral("who"),    QStringLiteral("whom"),  QStringLiteral("whose"), QStringLiteral("which"),
    };
    return words;
}

// What a model says when it talks to the user instead of tidying the text. Lower case, straight apostrophe.
constexpr std::array<const char*, 21> kCannedPhrases = {
    "i'm sorry",
    "i am sorry",
    "could you please rephrase",
    "please rephrase",
    "rephrase your",
    "didn't understand",
    "did not understand",
    "don't understand",
    "do not understand",
    "clarify your message",
    "as an ai",
    "i cannot help",
    "i can't help",
    "how can i help",
    "is there anything else",
    "with your dictation",
    "provide the text",
    "see any text",
    "like me to clean",
    "you'd like me to",
    "happy to help you",
};

// The smallest share of the original's tokens that must reappear in the rewrite. Cleanup may drop
// up to half; the other modes reword freely, so for them the floor only catches a text about
// something else.
constexpr double kCleanupOverlap = 0.5;
constexpr double kStyledOverlap = 0.15;
// Shorter dictations skip the overlap test, because a single changed word would move the ratio too
// far: one of three is already a third.
constexpr qsizetype kOverlapMinimumTokens = 4;

// Marks count as part of a word, so a letter followed by a separate combining accent does not
// split the word in two. Punctuation, symbols and spaces all return false and so act as
// separators.
bool isAlphanumeric(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The text after `match`, or none when that rest is blank: a tidy-up that would leave nothing keeps the text.
std::optional<QString> nonBlankRest(const QString& text, const std::optional<Regex::Match>& match) {
    if (!match) {
        return std::nullopt;
    }
    // Only the blank test below looks at a trimmed copy; the rest itself is returned with its
    // white space, and the caller trims it.
    const QString rest = text.mid(match->end());
    if (TextCharacters::trimmedWhiteSpace(rest).isEmpty()) {
        return std::nullopt;
    }
    return rest;
}

}  // namespace

// Splits the lowered text into runs of letters, marks and digits, so case and punctuation never
// count as a difference between dictation and rewrite. "Don't stop, 3.5" gives "don", "t", "stop",
// "3", "5". Repeats and order are kept, which the overlap count relies on.
QStringList LocalPolishService::tokenize(const QString& text) {
    QStringList tokens;
    const QString lower = TextCharacters::lowercased(text);
    QString current;
    // Walking code points instead of QChar units keeps characters outside the basic plane whole;
    // as surrogate halves they would not be classed as letters.
    for (const char32_t codePoint : lower.toUcs4()) {
        if (isAlphanumeric(codePoint)) {
            current += QString::fromUcs4(&codePoint, 1);
        } else if (!current.isEmpty()) {
            tokens << current;
            current.clear();
        }
    }
    // A text that ends in a word has no separator after it, so the last token is added here.
    if (!current.isEmpty()) {
        tokens << current;
    }
    return tokens;
}

bool LocalPolishService::isQuestion(const QString& text) {
    const QString trimmed = TextCharacters::trimmedWhiteSpace(text);
    if (trimmed.isEmpty()) {
        return false;
    }
    if (trimmed.endsWith(u'?')) {
        return true;
    }
    // Dictation often comes without a question mark, so the first word decides: "can you send it"
    // counts as a question. Text made only of punctuation has no tokens and is not one.
    const QStringList tokens = tokenize(trimmed);
    return !tokens.isEmpty() && questionWords().contains(tokens.front());
}

// Runs the tests in a fixed order and returns the first that fails, so the reason names one cause
// even when several apply. Cleanup adds the new-word test and uses tighter limits for length and
// overlap; the other modes share the looser ones.
std::optional<QString> LocalPolishService::unfaithfulReason(const QString& original, const QString& polished,
                                                            LocalPolishMode mode) {
    const bool cleanup = mode == LocalPolishMode::cleanup;
    // A lost question usually means that the model answered it. The test works one way only: a
    // statement that comes back as a question passes here.
    if (isQuestion(original) && !isQuestion(polished)) {
        return QStringLiteral("question-lost");
    }

    const QStringList originalTokens = tokenize(original);
    const QStringList polishedTokens = tokenize(polished);
    const QSet<QString> originalSet(originalTokens.begin(), originalTokens.end());
    const QSet<QString> polishedSet(polishedTokens.begin(), polishedTokens.end());
    if (cleanup) {
        // subtract changes the set it is called on, so it works on a copy; polishedSet is needed
        // whole for the overlap below. Distinct words are counted: "do not" rewritten as "don't"
        // brings in "don" and "t" and gives introduced-words(2).
        const QSet<QString> introduced = QSet<QString>(polishedSet).subtract(originalSet);
        if (!introduced.isEmpty()) {
            return QStringLiteral("introduced-words(%1)").arg(introduced.size());
        }
    }

    const QString originalLower = TextCharacters::lowercased(original);
    const QString polishedLower = TextCharacters::lowercased(polished);
    for (const char* phrase : kCannedPhrases) {
        const QString canned = QString::fromLatin1(phrase);
        // A phrase the user dictated may stay; it counts against the rewrite only when the
        // original lacks it.
        if (polishedLower.contains(canned) && !originalLower.contains(canned)) {
            return QStringLiteral("canned-phrase");
        }
    }

    // The integer part of 1.6 × c, in integers so that no rounding of 1.6 can move it.
    const qsizetype characters = TextCharacters::characterCount(original);
    // Cleanup with 100 characters allows 160 + 24 = 184; the fixed 24 leaves room for punctuation
    // in very short texts, so 5 characters allow 32. The other modes allow eight times the length
    // but at least 1200, a floor that holds up to 150 characters. A rewrite exactly at the limit
    // passes.
    const qsizetype limit = cleanup ? (16 * characters) / 10 + 24 : std::max<qsizetype>(8 * characters, 1200);
    const qsizetype polishedLength = TextCharacters::characterCount(polished);
    if (polishedLength > limit) {
        return QStringLiteral("size(%1>%2)").arg(polishedLength).arg(limit);
    }

    if (originalTokens.size() >= kOverlapMinimumTokens) {
        // Repeated words of the original count each time, while one occurrence in the rewrite is
        // enough to keep them all. Removing a stutter therefore costs nothing: "the the cat sat"
        // against "the cat sat" keeps 4 of 4.
        const auto kept = std::count_if(originalTokens.begin(), originalTokens.end(),
                                        [&](const QString& token) { return polishedSet.contains(token); });
        const double ratio = static_cast<double>(kept) / static_cast<double>(originalTokens.size());
        const double threshold = cleanup ? kCleanupOverlap : kStyledOverlap;
        // A ratio equal to the threshold passes. In cleanup, 5 of 10 tokens kept is accepted, and
        // 4 of 10 gives "overlap(0.40<0.5)".
        if (ratio < threshold) {
            return QStringLiteral("overlap(%1<%2)").arg(QString::asprintf("%.2f", ratio), QString::number(threshold));
        }
    }
    return std::nullopt;
}

QString LocalPolishService::stripReasoning(const QString& text) {
    QString result = text;
    // The dot matches line breaks here, and the lazy match stops at the first closing tag. The
    // anchor limits this to a block that opens the reply, so a tag quoted later in the text stays.
    if (const auto closed = Regex::cached(QStringLiteral("(?s)^\\s*<think>.*?</think>"))) {
        result = closed->replaceAllLiteral(result, QString());
    }
    // What still opens with the tag has no closing one, as when the token limit cuts the reasoning
    // short, so there is no answer to keep and the result is empty. This must follow the closed
    // form, since it would also swallow the answer after a closing tag.
    if (const auto open = Regex::cached(QStringLiteral("(?s)^\\s*<think>.*$"))) {
        result = open->replaceAllLiteral(result, QString());
    }
    return result;
}

// The speaker label goes first because the preamble pattern cannot cross a colon. "Assistant:
// Sure, here is the cleaned-up text:" followed by a line "Hello" loses the label, then the
// announcement, and leaves "Hello".
QString LocalPolishService::stripPreamble(const QString& text) {
    QString result = text;
    if (const auto label =
            Regex::cached(QStringLiteral("(?i)^\\s*(you|user|me|assistant|ai|speaker|human)\\s*:\\s*"))) {
        if (const auto rest = nonBlankRest(result, label->firstMatch(result))) {
            result = *rest;
        }
    }
    // The length caps and the ban on colons and line breaks hold the match to one short
    // announcement ending in a colon, so a long first sentence that merely contains "edited" is
    // not cut.
    if (const auto preamble = Regex::cached(
            QStringLiteral("(?i)^\\s*(sure[,!.]?\\s*)?[^\\n:]{0,60}(cleaned[- ]?up|corrected|polished|revised|"
                           "reformatted|formatted|edited)[^\\n:]{0,30}:\\s*\\n*"))) {
        if (const auto rest = nonBlankRest(result, preamble->firstMatch(result))) {
            result = TextCharacters::trimmedWhiteSpace(*rest);
        }
    }
    return TextCharacters::trimmedWhiteSpace(result);
}
