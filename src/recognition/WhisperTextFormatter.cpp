#include "recognition/WhisperTextFormatter.h"

#include <QList>
#include <QStringList>

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// A group of sentences closes once it holds this many words.
constexpr int kGroupWordTarget = 50;
// A sentence with at least this many words is "substantial"; a paragraph holds at most
// kMaxSubstantialPerParagraph of them so that many short-but-real sentences still get broken up.
constexpr int kSubstantialSentenceWords = 4;
constexpr int kMaxSubstantialPerParagraph = 4;
// A last paragraph this short reads as an orphan, so it joins the one before it.
constexpr int kOrphanTailMaxWords = 19;

// ICU has no language identification, and its word and sentence rules depend on the script far more
// than on the language, so the dominant script of the letters stands in for the dominant language.
struct ScriptLanguage {
    UScriptCode script;
    const char* language;
};
constexpr std::array<ScriptLanguage, 13> kScriptLanguages{{
    {USCRIPT_LATIN, "en"},
    {USCRIPT_HAN, "zh"},
    {USCRIPT_HIRAGANA, "ja"},
    {USCRIPT_KATAKANA, "ja"},
    {USCRIPT_HANGUL, "ko"},
    {USCRIPT_CYRILLIC, "ru"},
    {USCRIPT_ARABIC, "ar"},
    {USCRIPT_GREEK, "el"},
    {USCRIPT_HEBREW, "he"},
    {USCRIPT_THAI, "th"},
    {USCRIPT_DEVANAGARI, "hi"},
    {USCRIPT_KHMER, "km"},
    {USCRIPT_LAO, "lo"},
}};

const char* languageOfScript(UScriptCode script) {
    for (const ScriptLanguage& entry : kScriptLanguages) {
        if (entry.script == script) {
            return entry.language;
        }
    }
    return nullptr;
}

QString dominantLanguage(const QString& text) {
    std::map<QString, int> letterCounts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const auto icuCodePoint = static_cast<UChar32>(codePoint);
        if (!u_isalpha(icuCodePoint)) {
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(icuCodePoint, &status);
        if (const char* language = U_SUCCESS(status) ? languageOfScript(script) : nullptr) {
            ++letterCounts[QString::fromLatin1(language)];
        }
    }
    // Japanese mixes kanji with kana: any kana at all means the Han letters are Japanese too.
    if (letterCounts.count(QStringLiteral("ja")) && letterCounts.count(QStringLiteral("zh"))) {
        letterCounts[QStringLiteral("ja")] += std::exchange(letterCounts[QStringLiteral("zh")], 0);
    }
    QString best = QStringLiteral("en");
    int bestCount = 0;
    for (const auto& [language, count] : letterCounts) {
        if (count > bestCount) {
            best = language;
            bestCount = count;
        }
    }
    return best;
}

// Read-only view of a QString for ICU; the QString must outlive it.
icu::UnicodeString icuView(const QString& text) {
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

// Blanks and tabs only: line feeds are the user's paragraph structure and are handled by the caller.
QString trimBlanksAndTabs(const QString& line) {
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line.at(start))) {
        ++start;
    }
    while (end > start && isBlank(line.at(end - 1))) {
        --end;
    }
    return line.mid(start, end - start);
}

// Abbreviations that end no sentence in dictated English but that ICU's own list lacks.
constexpr std::array<const char*, 3> kExtraEnglishAbbreviations{"Dr.", "e.g.", "i.e."};

// A sentence iterator that does not break after the locale's common abbreviations ("Mr.", "Dr."), which
// would otherwise split a name from its title.
std::unique_ptr<icu::BreakIterator> sentenceIterator(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> plain(icu::BreakIterator::createSentenceInstance(locale, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
        icu::FilteredBreakIteratorBuilder::createInstance(locale, status));
    if (U_FAILURE(status) || !builder) {
        return plain;
    }
    if (std::strcmp(locale.getLanguage(), "en") == 0) {
        for (const char* abbreviation : kExtraEnglishAbbreviations) {
            builder->suppressBreakAfter(icu::UnicodeString(abbreviation), status);
        }
    }
    std::unique_ptr<icu::BreakIterator> filtered(builder->wrapIteratorWithFilter(plain.release(), status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(icu::BreakIterator::createSentenceInstance(locale, status));
    }
    return filtered;
}

class Tokenizers {
public:
    explicit Tokenizers(const QString& language) {
        const icu::Locale locale(language.toLatin1().constData());
        m_sentences = sentenceIterator(locale);
        UErrorCode status = U_ZERO_ERROR;
        m_words.reset(icu::BreakIterator::createWordInstance(locale, status));
        if (U_FAILURE(status)) {
            m_words.reset();
        }
    }

    QStringList sentences(const QString& line) {
        QStringList result;
        if (!m_sentences) {
            return result;
        }
        const icu::UnicodeString view = icuView(line);
        m_sentences->setText(view);
        int32_t start = m_sentences->first();
        for (int32_t end = m_sentences->next(); end != icu::BreakIterator::DONE;
             start = end, end = m_sentences->next()) {
            const QString sentence = line.mid(start, end - start).trimmed();
            if (!sentence.isEmpty()) {
                result.append(sentence);
            }
        }
        return result;
    }

    // Letters, numbers and ideographs count; punctuation and spaces do not.
    int wordCount(const QString& text) {
        if (!m_words) {
            return 0;
        }
        const icu::UnicodeString view = icuView(text);
        m_words->setText(view);
        int count = 0;
        m_words->first();
        while (m_words->next() != icu::BreakIterator::DONE) {
            if (m_words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT) {
                ++count;
            }
        }
        return count;
    }

private:
    std::unique_ptr<icu::BreakIterator> m_sentences;
    std::unique_ptr<icu::BreakIterator> m_words;
};

// Building a sentence iterator with its abbreviation filter costs more than reflowing a whole dictation,
// so each thread keeps the tokenizers of the languages it has met (a handful at most); setText() makes
// each use independent of the last.
Tokenizers& tokenizersFor(const QString& language) {
    thread_local std::map<QString, std::unique_ptr<Tokenizers>> made;
    std::unique_ptr<Tokenizers>& tokenizers = made[language];
    if (!tokenizers) {
        tokenizers = std::make_unique<Tokenizers>(language);
    }
    return *tokenizers;
}

QString reflowProse(const QString& line, Tokenizers& tokenizers) {
    const QStringList sentences = tokenizers.sentences(line);
    if (sentences.isEmpty()) {
        return line;
    }
    QList<int> words;
    words.reserve(sentences.size());
    for (const QString& sentence : sentences) {
        words.append(tokenizers.wordCount(sentence));
    }

    struct Paragraph {
        QStringList sentences;
        int words = 0;
    };
    QList<Paragraph> paragraphs;
    qsizetype next = 0;
    while (next < sentences.size()) {
        int groupWords = 0;
        QList<qsizetype> substantial;
        qsizetype groupEnd = next;
        while (groupEnd < sentences.size()) {
            groupWords += words.at(groupEnd);
            if (words.at(groupEnd) >= kSubstantialSentenceWords) {
                substantial.append(groupEnd);
            }
            ++groupEnd;
            if (groupWords >= kGroupWordTarget) {
                break;
            }
        }
        // Only a group with more substantial sentences than a paragraph may hold is cut; the rest of it
        // is grouped afresh, so the cut never leaves a paragraph of leftovers behind.
        const qsizetype paragraphEnd = substantial.size() > kMaxSubstantialPerParagraph
                                           ? substantial.at(kMaxSubstantialPerParagraph - 1) + 1
                                           : groupEnd;
        Paragraph paragraph;
        for (qsizetype i = next; i < paragraphEnd; ++i) {
            paragraph.sentences.append(sentences.at(i));
            paragraph.words += words.at(i);
        }
        paragraphs.append(paragraph);
        next = paragraphEnd;
    }

    if (paragraphs.size() >= 2 && paragraphs.last().words <= kOrphanTailMaxWords) {
        const Paragraph tail = paragraphs.takeLast();
        paragraphs.last().sentences.append(tail.sentences);
    }

    QStringList texts;
    for (const Paragraph& paragraph : paragraphs) {
        texts.append(paragraph.sentences.join(QLatin1Char(' ')));
    }
    return texts.join(QStringLiteral("\n\n")).trimmed();
}

}  // namespace

QString WhisperTextFormatter::format(const QString& text) {
    Tokenizers& tokenizers = tokenizersFor(dominantLanguage(text));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = trimBlanksAndTabs(line);
        if (!line.isEmpty()) {
            line = reflowProse(line, tokenizers);
        }
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}
