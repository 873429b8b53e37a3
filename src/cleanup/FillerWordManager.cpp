#include "cleanup/FillerWordManager.h"

#include "cleanup/TextCharacters.h"
#include "platform/base/UserDefaults.h"

const QString FillerWordManager::fillerWordsKey = QStringLiteral("FillerWords");
const QString FillerWordManager::removeFillerWordsKey = QStringLiteral("RemoveFillerWords");

namespace {

// Marks that close what stands before them. A filler removed right before one of these leaves nothing
// behind, not a space: the spacing rule later folds runs of spaces but never a space before a mark, so
// "I think, um." would otherwise come out as "I think .".
bool isClosingMark(QChar c) {
    switch (c.category()) {
    case QChar::Punctuation_Close:       // ) ] } and their full-width forms
    case QChar::Punctuation_FinalQuote:  // ” ’ »
        return true;
    default:
        break;
    }
    static const QString marks = QStringLiteral(".,!?;:\u2026\u3002\u3001\uFF0C\uFF01\uFF1F\uFF1B\uFF1A");
    return marks.contains(c);
}

// Whether the mark at `at` closes what stands before it. A full stop directly followed by a letter or a
// digit does not: it begins a word of its own (".5 mg", ".env", ".NET").
bool closesAt(const QString& text, qsizetype at) {
    if (at >= text.size() || !isClosingMark(text.at(at))) {
        return false;
    }
    if (text.at(at) == u'.' && at + 1 < text.size()) {
        const QChar next = text.at(at + 1);
        return !(next.isLetterOrNumber() || next.isHighSurrogate());
    }
    return true;
}

// Marks that end a sentence: a filler spoken as its own sentence ("Um.") goes with its mark.
bool endsSentence(QChar c) {
    static const QString marks = QStringLiteral(".!?\u2026\u3002\uFF01\uFF1F");
    return marks.contains(c);
}

// Whether nothing but a finished sentence stands before `text`'s end.
bool atSentenceStart(const QString& text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!text.at(i).isSpace()) {
            return endsSentence(text.at(i));
        }
    }
    return true;
}

// What a filler pattern may take in before its word: white space of any kind (QChar's notion of it
// includes every character the pattern's `\s` matches) and a comma.
bool isLeadIn(QChar c) {
    return c.isSpace() || c == u',';
}

bool opensSomething(QChar c) {
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote;
}

}  // namespace

FillerWordManager::FillerWordManager(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    // A stored value of another type reads as the fallback, which is what an absent list means.
    m_fillerWords = m_defaults.stringList(fillerWordsKey, defaultFillerWords());
    rebuildRegexCache();
}

FillerWordManager& FillerWordManager::shared() {
    static FillerWordManager* instance = new FillerWordManager(UserDefaults::standard());
    return *instance;
}

QStringList FillerWordManager::defaultFillerWords() {
    return {QStringLiteral("uh"),  QStringLiteral("um"),   QStringLiteral("uhm"), QStringLiteral("umm"),
            QStringLiteral("uhh"), QStringLiteral("uhhh"), QStringLiteral("ehh"), QStringLiteral("hmm"),
            QStringLiteral("hm"),  QStringLiteral("mmm"),  QStringLiteral("mm"),  QStringLiteral("mh")};
}

void FillerWordManager::setFillerWords(const QStringList& words) {
    m_fillerWords = words;
    m_defaults.setStringList(fillerWordsKey, m_fillerWords);
    rebuildRegexCache();
    Q_EMIT fillerWordsChanged();
}

void FillerWordManager::rebuildRegexCache() {
    QList<std::shared_ptr<const Regex>> regexes;
    QStringList words;
    regexes.reserve(m_fillerWords.size());
    for (const QString& word : m_fillerWords) {
        // A blank entry would compile to a pattern that matches at every word boundary and spaces the
        // whole text apart.
        if (word.trimmed().isEmpty())
            continue;
        const QString pattern =
            QStringLiteral("(?i)\\s*,?\\s*\\b") + Regex::escapedPattern(word) + QStringLiteral("\\b\\s*,?\\s*");
        if (auto regex = Regex::cached(pattern)) {
            regexes.append(std::move(regex));
            words.append(word);
        }
    }
    m_fillerWordRegexes = std::move(regexes);
    m_patternWords = std::move(words);
}

QString FillerWordManager::removeFillers(const QString& text) const {
    QString result = text;
    // Every match holds its word, so a word missing from the folded text needs no pattern run; where it is
    // there, only the spots where it stands (and the spaces and commas before them) are tried.
    QString folded = TextCharacters::caseFolded(result);
    for (qsizetype i = 0; i < m_fillerWordRegexes.size(); ++i) {
        const auto& regex = m_fillerWordRegexes.at(i);
        const QString& word = m_patternWords.at(i);
        if (!folded.contains(TextCharacters::caseFolded(word)))
            continue;
        const QString subject = result;
        const QList<Regex::Match> matches =
            isLeadIn(word.at(0))
                ? regex->allMatches(subject)
                : regex->allMatchesAnchored(subject, TextCharacters::caselessMatchStarts(subject, word), isLeadIn);
        if (matches.isEmpty())
            continue;
        QString out;
        out.reserve(subject.size());
        qsizetype cursor = 0;
        for (const Regex::Match& match : matches) {
            if (match.end() <= cursor)
                continue;  // inside marks already dropped with the previous filler
            // A match whose lead-in was dropped with the previous filler's marks ("Um... um...") still
            // holds a filler of its own.
            out.append(QStringView(subject).mid(cursor, std::max<qsizetype>(match.start - cursor, 0)));
            qsizetype next = match.end();
            if (closesAt(subject, next) && atSentenceStart(out)) {
                // "Um. I think" and "Okay. Um. Let's go": the filler was a sentence of its own.
                while (closesAt(subject, next))
                    ++next;
                while (next < subject.size() && subject.at(next).isSpace())
                    ++next;
                if (!out.isEmpty() && next < subject.size() && !out.back().isSpace())
                    out.append(u' ');
            } else if (next < subject.size() && !closesAt(subject, next) &&
                       !(out.isEmpty() || opensSomething(out.back()))) {
                out.append(u' ');
            }
            cursor = next;
        }
        out.append(QStringView(subject).mid(cursor));
        result = out;
        folded = TextCharacters::caseFolded(result);
    }
    return result;
}

bool FillerWordManager::addWord(const QString& word) {
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QString& existing : std::as_const(m_fillerWords)) {
        if (existing.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0)
            return false;
    }
    QStringList words = m_fillerWords;
    words.append(trimmed);
    setFillerWords(words);
    return true;
}

void FillerWordManager::removeWord(const QString& word) {
    const QString trimmed = word.trimmed();
    QStringList words = m_fillerWords;
    const auto removed = words.removeIf(
        [&trimmed](const QString& existing) { return existing.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0; });
    if (removed > 0)
        setFillerWords(words);
}
