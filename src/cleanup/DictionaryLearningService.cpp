#include "cleanup/DictionaryLearningService.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"

QUELVOX_LOGGING_CATEGORY(lcLearning, "DictionaryLearningService")

namespace {

// Shorter originals ("I", "a") are too ambiguous to become triggers.
constexpr qsizetype kMinimumOriginalLength = 2;

bool isPunctuation(char32_t scalar) {
    switch (QChar::category(scalar)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// `word` without punctuation at either end; symbols such as "+" or "$" stay.
QString trimmedOfPunctuation(const QString& word) {
    const auto scalarAt = [&word](qsizetype index) -> char32_t {
        return QChar::surrogateToUcs4(word.at(index), word.at(index + 1));
    };
    qsizetype begin = 0;
    while (begin < word.size()) {
        const bool pair =
            word.at(begin).isHighSurrogate() && begin + 1 < word.size() && word.at(begin + 1).isLowSurrogate();
        const char32_t scalar = pair ? scalarAt(begin) : word.at(begin).unicode();
        if (!isPunctuation(scalar)) {
            break;
        }
        begin += pair ? 2 : 1;
    }
    qsizetype end = word.size();
    while (end > begin) {
        const bool pair = word.at(end - 1).isLowSurrogate() && end - 2 >= begin && word.at(end - 2).isHighSurrogate();
        const char32_t scalar = pair ? scalarAt(end - 2) : word.at(end - 1).unicode();
        if (!isPunctuation(scalar)) {
            break;
        }
        end -= pair ? 2 : 1;
    }
    return word.mid(begin, end - begin);
}

// Canonically equivalent spellings (a precomposed accent or a combining one) are the same trigger.
QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

}  // namespace

QSet<QString> DictionaryLearningService::fetchExistingOriginals(ModelContext& context) {
    QSet<QString> originals;
    const auto rules = context.fetch<WordReplacement>();
    if (!rules) {
        return originals;
    }
    for (const WordReplacement* rule : rules.value()) {
        for (const QString& piece : rule->originalText().split(u',', Qt::SkipEmptyParts)) {
            originals.insert(composed(TextCharacters::trimmedSpacesAndTabs(piece).toLower()));
        }
    }
    return originals;
}

QList<ReplacementSuggestion> DictionaryLearningService::buildSuggestions(const QList<WordDiff>& diffs,
                                                                         ModelContext& context) {
    const QSet<QString> existing = fetchExistingOriginals(context);
    QList<ReplacementSuggestion> suggestions;
    for (const WordDiff& diff : diffs) {
        const QString original = trimmedOfPunctuation(diff.originalWord).toLower();
        const QString replacement = trimmedOfPunctuation(diff.replacementWord);
        if (composed(original) == composed(replacement.toLower())) {
            continue;
        }
        if (TextCharacters::characterCount(original) < kMinimumOriginalLength) {
            continue;
        }
        const bool alreadyExists = existing.contains(composed(original));
        suggestions.push_back(
            ReplacementSuggestion{QUuid::createUuid(), original, replacement, !alreadyExists, alreadyExists});
    }
    return suggestions;
}

ModelResult<int> DictionaryLearningService::commitSuggestions(const QList<ReplacementSuggestion>& suggestions,
                                                              ModelContext& context) {
    const QSet<QString> existing = fetchExistingOriginals(context);
    RuleChanges added(context);
    int count = 0;
    for (const ReplacementSuggestion& suggestion : suggestions) {
        if (!suggestion.isAccepted || suggestion.alreadyExists ||
            existing.contains(composed(suggestion.originalWord.toLower()))) {
            continue;
        }
        added.insert(std::make_unique<WordReplacement>(suggestion.originalWord, suggestion.replacementWord,
                                                       WordReplacement::Source::autoLearned));
        ++count;
    }
    // Left in the context, these rules would be written by whichever save comes next although the caller
    // was told they failed, and a second commit of the same proposals would add them twice: a failed save
    // takes them back.
    if (const auto saved = added.save(); !saved) {
        qCWarning(lcLearning) << "could not save" << count << "learned rule(s):" << saved.error().description;
        return saved.error();
    }
    return count;
}
