#include "recognition/RecognizedSentence.h"

#include <QStringList>
#include <QStringView>

namespace RecognizedSentence {

namespace {

bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || isApostrophe(c);
}

// "i", "i'm", "i'll", "i've" or "i'd", with either apostrophe.
bool isPronounI(QStringView word) {
    if (word.isEmpty() || word.front() != QLatin1Char('i')) {
        return false;
    }
    if (word.size() == 1) {
        return true;
    }
    if (!isApostrophe(word.at(1))) {
        return false;
    }
    const QStringView ending = word.mid(2);
    for (const char* contraction : {"m", "ll", "ve", "d"}) {
        if (ending.compare(QLatin1String(contraction), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void capitalisePronouns(QString& text) {
    qsizetype at = 0;
    while (at < text.size()) {
        if (!isWordCharacter(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && isWordCharacter(text.at(end))) {
            ++end;
        }
        if (isPronounI(QStringView(text).mid(at, end - at))) {
            text[at] = QLatin1Char('I');
        }
        at = end;
    }
}

// The code point that starts at `at`, a surrogate pair taken whole.
char32_t codePointAt(const QString& text, qsizetype at) {
    return QStringView(text).mid(at, 2).toUcs4().value(0);
}

void capitaliseFirstLetter(QString& text) {
    const char32_t first = codePointAt(text, 0);
    if (QChar::isLetter(first)) {
        const qsizetype length = QChar::requiresSurrogates(first) ? 2 : 1;
        text.replace(0, length, text.left(length).toUpper());
    }
}

bool isClosingMark(QChar c) {
    static const QString closing = QStringLiteral(")]}\"'\u201D\u2019\u00BB");
    return closing.contains(c);
}

void endWithFullStop(QString& text) {
    qsizetype last = text.size() - 1;
    while (last > 0 && isClosingMark(text.at(last))) {
        --last;
    }
    if (text.at(last).isLowSurrogate() && last > 0) {
        --last;
    }
    if (QChar::isLetterOrNumber(codePointAt(text, last))) {
        text.append(QLatin1Char('.'));
    }
}

}  // namespace

QString fromWords(const QString& words) {
    QString text = words.trimmed();
    if (text.isEmpty()) {
        return text;
    }
    capitalisePronouns(text);
    capitaliseFirstLetter(text);
    endWithFullStop(text);
    return text;
}

}  // namespace RecognizedSentence
