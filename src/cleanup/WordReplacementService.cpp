#include "cleanup/WordReplacementService.h"

#include "cleanup/EverydayWords.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"

#include <algorithm>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcWordReplacement, "WordReplacementService")

namespace {

const QString kShortcutPrefix = QStringLiteral("insert ");

// Whether the variant's first / last character is one that ICU's `\b` counts as part of a word. A
// boundary is asserted only on such a side: "C++", "e.g." or ".NET" have no word character at one end,
// and a `\b` there would demand a letter right after "C++" and so never match where people write it.
bool startsWithWordCharacter(const QString& variant) {
    static const auto pattern = Regex::cached(QStringLiteral("\\A\\w"));
    return pattern && pattern->contains(variant);
}

bool endsWithWordCharacter(const QString& variant) {
    static const auto pattern = Regex::cached(QStringLiteral("\\w\\z"));
    return pattern && pattern->contains(variant);
}

}  // namespace

WordReplacementService& WordReplacementService::shared() {
    static WordReplacementService instance;
    return instance;
}

void WordReplacementService::invalidateRegexCache() {
    m_regexCache = RegexCache();
    m_fetched = FetchedRules();
    m_index.reset();
}

std::optional<std::vector<WordReplacement*>> WordReplacementService::enabledRules(ModelContext& context, bool& reused) {
    // The same saved data gives the same records in the same order: the context keeps one object per
    // row, and unsaved edits are read from those objects.
    const SqliteDatabase::Revision revision = context.store().database().revision();
    reused = m_fetched.context == &context && revision.isKnown() && m_fetched.revision == revision;
    if (reused) {
        return m_fetched.rules;
    }
    auto rules = context.fetch<WordReplacement>({.predicate = Predicate::equal(QStringLiteral("isEnabled"), true)});
    if (!rules) {
        m_fetched = FetchedRules();
        return std::nullopt;
    }
    m_fetched = FetchedRules{&context, revision, std::move(rules.value())};
    return m_fetched.rules;
}

std::shared_ptr<const Regex> WordReplacementService::wholeWordRegex(const QString& variant) {
    QString pattern = Regex::escapedPattern(variant);
    if (startsWithWordCharacter(variant)) {
        pattern.prepend(QStringLiteral("\\b"));
    }
    if (endsWithWordCharacter(variant)) {
        pattern.append(QStringLiteral("\\b"));
    }
    const auto cached = m_regexCache.constFind(pattern);
    if (cached != m_regexCache.constEnd()) {
        return cached.value();
    }
    auto compiled = Regex::compile(QStringLiteral("(?i)") + pattern);
    if (compiled) {
        m_regexCache.insert(pattern, compiled);
    }
    return compiled;
}

QString WordReplacementService::applyReplacements(const QString& text, ModelContext& context) {
    bool reused = false;
    const auto rules = enabledRules(context, reused);
    if (!rules) {
        return text;
    }
    const bool unsavedEdits = context.hasChanges();
    if (!m_index || !reused || unsavedEdits || !m_fetched.indexMatchesSaved) {
        QStringList triggers;
        triggers.reserve(static_cast<qsizetype>(rules->size()));
        for (const WordReplacement* rule : *rules) {
            triggers.append(rule->originalText());
        }
        if (!m_index || !m_index->isFor(triggers)) {
            m_index = std::make_unique<const WordReplacementIndex>(triggers);
        }
        m_fetched.indexMatchesSaved = !unsavedEdits;
    }
    const std::vector<WordReplacementIndex::Variant>& variants = m_index->variants();

    // Matching is done on the composed form, so a rule typed as "café" also fires on text that spells the
    // accent as a combining mark, and the other way round. A text that no rule changed is handed back
    // exactly as it came, whatever its normalization.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString result = composed;
    // A dictionary holds thousands of rules and a dictation mentions a handful: a whole-word variant whose
    // folded form is not in the folded text cannot match under case-insensitive matching, so its pattern
    // is never run. The candidates come from one pass over the folded text, in rule order, and are found
    // again from the new text whenever a rule changed it, for the rules after that one.
    std::vector<qsizetype> candidates = m_index->candidates(TextCharacters::caseFolded(result));
    for (std::size_t next = 0; next < candidates.size();) {
        const qsizetype id = candidates[next++];
        const WordReplacementIndex::Variant& variant = variants[static_cast<std::size_t>(id)];
        const QString replacement = (*rules)[static_cast<std::size_t>(variant.rule)]->replacementText();
        bool changed = false;
        if (variant.wholeWords) {
            if (const auto regex = wholeWordRegex(variant.text)) {
                // Inserted as it stands: "$5" and backslashes in a replacement are the user's text.
                QString replaced = regex->replaceAllLiteral(result, replacement);
                if (replaced != result) {
                    result = std::move(replaced);
                    changed = true;
                }
            }
        } else {
            const QString before = result;
            result.replace(variant.text, replacement, Qt::CaseInsensitive);
            changed = result != before;
        }
        if (changed) {
            candidates = m_index->candidates(TextCharacters::caseFolded(result));
            next = static_cast<std::size_t>(std::upper_bound(candidates.begin(), candidates.end(), id) -
                                            candidates.begin());
        }
    }
    return result == composed ? text : result;
}

void WordReplacementService::migrateShortcutTriggers(ModelContext& context) {
    auto shortcuts = context.fetch<WordReplacement>(
        {.predicate = Predicate::equal(QStringLiteral("sourceRaw"),
                                       WordReplacement::sourceText(WordReplacement::Source::shortcut))});
    if (!shortcuts) {
        qCWarning(lcWordReplacement) << "could not read the voice shortcuts:" << shortcuts.error().description;
        return;
    }
    int migrated = 0;
    for (WordReplacement* rule : shortcuts.value()) {
        const QString trigger = rule->originalText();
        if (prefixesShortcutTrigger(trigger)) {
            rule->setOriginalText(kShortcutPrefix + trigger);
            ++migrated;
        }
    }
    if (migrated == 0) {
        return;
    }
    if (const auto saved = context.save(); !saved) {
        // The edits stay in the context, so the next save of the main context still writes them.
        qCWarning(lcWordReplacement) << "could not save migrated voice shortcuts:" << saved.error().description;
    } else {
        qCInfo(lcWordReplacement) << "prefixed" << migrated << "voice shortcut trigger(s) with \"insert \"";
    }
    invalidateRegexCache();
}

bool WordReplacementService::prefixesShortcutTrigger(const QString& trigger) {
    return trigger.toLower().startsWith(QStringLiteral("my "));
}

std::optional<QString> WordReplacementService::riskyCommonPhrase(const QStringList& candidates) {
    static const QStringList commonWords{
        QStringLiteral("my"),   QStringLiteral("the"), QStringLiteral("a"),    QStringLiteral("an"),
        QStringLiteral("your"), QStringLiteral("our"), QStringLiteral("this"), QStringLiteral("that"),
        QStringLiteral("his"),  QStringLiteral("her"), QStringLiteral("its"),  QStringLiteral("their"),
        QStringLiteral("i"),    QStringLiteral("we"),  QStringLiteral("you"),  QStringLiteral("it"),
    };
    for (const QString& candidate : candidates) {
        const QString trimmed = TextCharacters::trimmedSpacesAndTabs(candidate);
        const QString lowered = trimmed.toLower();
        if (lowered.isEmpty() || lowered.startsWith(kShortcutPrefix)) {
            continue;
        }
        // A common word in front is what makes a phrase fire mid-sentence; the words after it decide whether
        // the phrase is one people say ("my email") or a mishearing no sentence has ("my gonna").
        const QStringList words = lowered.split(u' ', Qt::SkipEmptyParts);
        if (commonWords.contains(words.front()) &&
            std::all_of(words.cbegin() + 1, words.cend(),
                        [](const QString& word) { return EverydayWords::contains(word); })) {
            return trimmed;
        }
    }
    return std::nullopt;
}
