#include "insertion/CursorContext.h"

#include "cleanup/TextCharacters.h"
#include "platform/base/Logging.h"

#include <QSet>
#include <QStringList>

QUELVOX_LOGGING_CATEGORY(lcSmartInsert, "CursorPaster")

namespace CursorContext {

namespace {

char32_t firstCodePoint(const QString& character) {
    const QList<uint> codePoints = character.left(2).toUcs4();
    return codePoints.isEmpty() ? 0 : codePoints.first();
}

// As the platform's character properties: lower case changes when upper-cased and not when lower-cased.
bool isLowercase(const QString& character) {
    return character.toLower() == character && character.toUpper() != character;
}

bool isUppercase(const QString& character) {
    return character.toUpper() == character && character.toLower() != character;
}

bool isLetter(const QString& character) {
    return QChar::isLetter(firstCodePoint(character));
}

bool isNumber(const QString& character) {
    return QChar::isNumber(firstCodePoint(character));
}

bool isLineBreak(const QString& character) {
    static const QSet<QString> breaks{QStringLiteral("\n"),     QStringLiteral("\v"),    QStringLiteral("\f"),
                                      QStringLiteral("\r"),     QStringLiteral("\r\n"),  QStringLiteral("\u0085"),
                                      QStringLiteral("\u2028"), QStringLiteral("\u2029")};
    return breaks.contains(character);
}

// Spaces and tabs: the whitespace that is not a line break.
bool isHorizontalSpace(const QString& character) {
    const char32_t c = firstCodePoint(character);
    return character.size() <= 2 && (c == U'\t' || QChar::category(c) == QChar::Separator_Space);
}

Raw unknownRaw() {
    return {};
}

// Scripts written without spaces between words: no space goes next to their characters.
bool isWrittenWithoutSpaces(const QString& character) {
    switch (QChar::script(firstCodePoint(character))) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_Tibetan:
        return true;
    default:
        return false;
    }
}

bool isStraightQuote(const QString& character) {
    return character == QLatin1String("\"") || character == QLatin1String("'");
}

// Whether `character` ends a word or a sentence, so that a word typed right after it needs a space:
// a letter, a digit, sentence and clause marks, closing brackets and quotes. A straight quote closes
// when it follows something other than white space (`said "hi"|`), and opens otherwise (`said "|`).
bool endsWord(const QString& character, const QString& before) {
    if (isWrittenWithoutSpaces(character)) {
        return false;
    }
    if (isLetter(character) || isNumber(character)) {
        return true;
    }
    if (isStraightQuote(character)) {
        return !before.isEmpty() && !before.at(0).isSpace();
    }
    switch (QChar::category(firstCodePoint(character))) {
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        break;
    }
    static const QSet<QString> marks{QStringLiteral("."),      QStringLiteral(","), QStringLiteral(";"),
                                     QStringLiteral(":"),      QStringLiteral("!"), QStringLiteral("?"),
                                     QStringLiteral("\u2026"), QStringLiteral("%")};
    return marks.contains(character);
}

// Whether a text beginning with `first` (followed by `second`) begins with a word: a letter or digit,
// an opening bracket or quote, a sign or symbol ("$5", "#3", "😀"), or a full stop that starts a word
// of its own (".5", ".env", ".NET"). Marks that belong to what stands before (",", ".", ")", "…") do not.
bool beginsWord(const QString& first, const QString& second) {
    if (isWrittenWithoutSpaces(first)) {
        return false;
    }
    if (isLetter(first) || isNumber(first)) {
        return true;
    }
    if (first == QLatin1String(".") || isStraightQuote(first)) {
        return isLetter(second) || isNumber(second);
    }
    switch (QChar::category(firstCodePoint(first))) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Math:
    case QChar::Symbol_Other:
        return true;
    default:
        break;
    }
    return first == QLatin1String("#") || first == QLatin1String("@") || first == QLatin1String("&");
}

}  // namespace

const char* name(Before before) {
    switch (before) {
    case Before::sentenceBoundary:
        return "sentenceBoundary";
    case Before::midSentence:
        return "midSentence";
    case Before::emptyField:
        return "emptyField";
    case Before::unknown:
        break;
    }
    return "unknown";
}

const char* name(After after) {
    switch (after) {
    case After::lowercaseContinues:
        return "lowercaseContinues";
    case After::capitalContinues:
        return "capitalContinues";
    case After::uppercaseOrEmpty:
        return "uppercaseOrEmpty";
    case After::unknown:
        break;
    }
    return "unknown";
}

bool isBrowser(const std::optional<QString>& bundleID) {
    // The browsers of other systems' list as Linux knows them: desktop ids, Flatpak ids, window classes.
    static const QSet<QString> browsers{
        QStringLiteral("google-chrome"),
        QStringLiteral("google-chrome-beta"),
        QStringLiteral("google-chrome-unstable"),
        QStringLiteral("com.google.chrome"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("microsoft-edge-beta"),
        QStringLiteral("microsoft-edge-dev"),
        QStringLiteral("com.microsoft.edge"),
        QStringLiteral("brave-browser"),
        QStringLiteral("com.brave.browser"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("vivaldi"),
        QStringLiteral("com.vivaldi.vivaldi"),
        QStringLiteral("opera"),
        QStringLiteral("com.opera.opera"),
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("navigator"),
    };
    return bundleID && browsers.contains(bundleID->toLower());
}

Raw raw(const AccessibleField& field, bool browser) {
    qCDebug(lcSmartInsert).noquote() << "[SmartInsert] AXRole='" + field.role + "'";
    if (!field.readable || (!field.text && field.length < 0)) {
        qCDebug(lcSmartInsert).noquote() << "[SmartInsert] AXValue read failed:" << field.error;
        return unknownRaw();
    }
    if (!field.text) {
        // Beyond what was read at all: a buffer, not a field.
        qCDebug(lcSmartInsert) << "[SmartInsert] -> unknown (len=" << field.length << "- likely buffer)";
        return unknownRaw();
    }
    const QString& text = *field.text;
    const QStringList characters = TextCharacters::characters(text);
    const qsizetype count = characters.size();
    qCDebug(lcSmartInsert) << "[SmartInsert] fieldText" << privateText(text) << "(len=" << count << ")";
    if (count == 0) {
        qCDebug(lcSmartInsert) << "[SmartInsert] -> emptyField";
        return {Before::emptyField, After::uppercaseOrEmpty, QString(), 0};
    }
    const qsizetype lineFeeds = characters.count(QStringLiteral("\n"));
    if (count > kMaxCharacters ||
        (!browser && (count > kMaxCharactersOutsideBrowsers || lineFeeds > kMaxLineFeedsOutsideBrowsers))) {
        qCDebug(lcSmartInsert) << "[SmartInsert] -> unknown (len=" << count << "newlines=" << lineFeeds
                               << "- likely buffer)";
        return unknownRaw();
    }
    if (!field.selectionStart) {
        qCDebug(lcSmartInsert) << "[SmartInsert] AXSelectedTextRange failed";
        return unknownRaw();
    }
    const qsizetype position = *field.selectionStart;
    qCDebug(lcSmartInsert) << "[SmartInsert] cursorPos=" << position << "textLen=" << count;

    Before before = Before::sentenceBoundary;
    if (position <= 0) {
        qCDebug(lcSmartInsert) << "[SmartInsert] before: sentenceBoundary (cursor at start)";
    } else {
        static const QSet<QString> skipped{QStringLiteral(" "), QStringLiteral("\""), QStringLiteral("'"),
                                           QStringLiteral(")"), QStringLiteral("]"),  QStringLiteral("}")};
        static const QSet<QString> enders{QStringLiteral("."), QStringLiteral("!"), QStringLiteral("?"),
                                          QStringLiteral(":")};
        for (qsizetype i = std::min(count - 1, position - 1); i >= 0; --i) {
            const QString& c = characters.at(i);
            if (skipped.contains(c)) {
                continue;
            }
            before = (enders.contains(c) || isLineBreak(c)) ? Before::sentenceBoundary : Before::midSentence;
            break;
        }
        qCDebug(lcSmartInsert) << "[SmartInsert] before:" << name(before);
    }

    After after = After::uppercaseOrEmpty;
    if (position >= count) {
        qCDebug(lcSmartInsert) << "[SmartInsert] after: uppercaseOrEmpty (end of field)";
    } else {
        for (qsizetype i = std::min(count - 1, std::max<qsizetype>(position, 0)); i < count; ++i) {
            const QString& c = characters.at(i);
            if (c == QLatin1String(" ")) {
                continue;
            }
            if (isLowercase(c) && isLetter(c)) {
                after = After::lowercaseContinues;
            } else if (isLetter(c) || isNumber(c)) {
                after = After::capitalContinues;
            }
            break;
        }
        qCDebug(lcSmartInsert) << "[SmartInsert] after:" << name(after);
    }
    return {before, after, text, position};
}

bool sentencePunctBeforeCursor(const AccessibleField& field) {
    if (!field.readable || !field.text || !field.selectionStart) {
        return false;
    }
    QStringList left = TextCharacters::characters(*field.text);
    left = left.mid(0, std::min<qsizetype>(left.size(), std::max<qsizetype>(*field.selectionStart, 0)));
    while (!left.isEmpty() && isHorizontalSpace(left.last())) {
        left.removeLast();
    }
    while (!left.isEmpty() && isHorizontalSpace(left.first())) {
        left.removeFirst();
    }
    if (left.isEmpty()) {
        return false;
    }
    const QString& last = left.last();
    return last == QLatin1String(".") || last == QLatin1String("!") || last == QLatin1String("?");
}

Cached cached(const AccessibleField& field, bool browser) {
    const Raw context = raw(field, browser);
    Cached result{context.before, context.after, false, false};
    if (context.text && context.position) {
        const QStringList characters = TextCharacters::characters(*context.text);
        const qsizetype at = *context.position;
        if (at >= 0 && at < characters.size()) {
            result.nextIsSpace = characters.at(at) == QLatin1String(" ") || characters.at(at) == QLatin1String("\t");
        }
        if (at > 0 && at <= characters.size()) {
            result.wordBefore = endsWord(characters.at(at - 1), at > 1 ? characters.at(at - 2) : QString());
        }
    }
    if (result.before == Before::midSentence) {
        result.punctBefore = sentencePunctBeforeCursor(field);
    }
    return result;
}

namespace {

QString dropFinalSentencePunctuation(const QString& text) {
    if (text.endsWith(QLatin1Char('!')) || text.endsWith(QLatin1Char('?'))) {
        return text.chopped(1);
    }
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String(".."))) {
        return text.chopped(1);  // an ellipsis stays whole
    }
    return text;
}

// The pronoun "I" ("I", "I'm", "I'll", …) is written in capitals wherever it stands.
bool beginsWithPronounI(const QStringList& characters) {
    return characters.value(0) == QLatin1String("I") &&
           (characters.size() == 1 || !(isLetter(characters.at(1)) || isNumber(characters.at(1))));
}

QString lowerFirst(const QString& text) {
    const QStringList characters = TextCharacters::characters(text.left(16));
    if (characters.isEmpty() || !isUppercase(characters.first()) || !isLetter(characters.first()) ||
        beginsWithPronounI(characters)) {
        return text;
    }
    return characters.first().toLower() + text.mid(characters.first().size());
}

}  // namespace

QString adjust(const QString& text, const std::optional<Cached>& context) {
    if (text.isEmpty()) {
        return text;
    }
    if (!context) {
        qCDebug(lcSmartInsert) << "[SmartInsert] No precomputed context - keeping original";
        return text;
    }
    const QString first = TextCharacters::characters(text.left(16)).value(0);
    if (isLowercase(first) && isLetter(first)) {
        if (context->before == Before::sentenceBoundary || context->before == Before::emptyField) {
            const QString result = first.toUpper() + text.mid(first.size());
            qCDebug(lcSmartInsert) << "[SmartInsert] Force-capitalized after sentence boundary:" << privateText(result);
            return result;
        }
        qCDebug(lcSmartInsert) << "[SmartInsert] First char not uppercase - keeping original";
        return text;
    }
    QString result;
    switch (context->before) {
    case Before::midSentence:
        if (context->punctBefore) {
            qCDebug(lcSmartInsert) << "[SmartInsert] midSentence but punct before cursor - keeping original";
            return text;
        }
        if (context->after == After::lowercaseContinues || context->after == After::capitalContinues) {
            result = lowerFirst(dropFinalSentencePunctuation(text));
        } else {
            result = lowerFirst(text);
        }
        break;
    case Before::sentenceBoundary:
        if (context->after != After::lowercaseContinues) {
            return text;
        }
        result = dropFinalSentencePunctuation(text);
        break;
    case Before::emptyField:
        return text;
    case Before::unknown:
        qCDebug(lcSmartInsert) << "[SmartInsert] AX returned unknown - trusting whisper";
        return text;
    }
    qCDebug(lcSmartInsert) << "[SmartInsert] Adjusted:" << privateText(text) << "->" << privateText(result);
    return result;
}

bool needsLeadingSpace(const QString& text, const std::optional<Cached>& context) {
    if (!context || !context->wordBefore || text.isEmpty()) {
        return false;
    }
    const QStringList characters = TextCharacters::characters(text.left(16));
    return beginsWord(characters.value(0), characters.value(1));
}

}  // namespace CursorContext
