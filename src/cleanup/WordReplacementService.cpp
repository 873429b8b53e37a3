#include "cleanup/WordReplacementService.h"

#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/Logging.h"
#include "platform/ModelContext.h"

#include <array>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcWordReplacement, "WordReplacementService")

namespace {

// Scripts written without spaces between words: a `\b` there would only match at the edges of a whole
// run of text, so their variants are replaced wherever they occur.
constexpr std::array<std::pair<char32_t, char32_t>, 5> kNoSpaceScriptRanges{{
    {0x3040, 0x309F},  // Hiragana
    {0x30A0, 0x30FF},  // Katakana
    {0x4E00, 0x9FFF},  // CJK Unified Ideographs
    {0xAC00, 0xD7AF},  // Hangul Syllables
    {0x0E00, 0x0E7F},  // Thai
}};

const QString kShortcutPrefix = QStringLiteral("insert ");

// A rule's variants: the comma-separated pieces, trimmed, empty ones dropped, in written order.
QStringList variantsOf(const QString& originalText) {
    QStringList variants;
    for (const QString& piece : originalText.split(u',', Qt::SkipEmptyParts)) {
        const QString variant = piece.trimmed();
        if (!variant.isEmpty()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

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
}

bool WordReplacementService::usesWordBoundaries(const QString& variant) {
    for (const uint scalar : variant.toUcs4()) {
        for (const auto& [first, last] : kNoSpaceScriptRanges) {
            if (scalar >= first && scalar <= last) {
                return false;
            }
        }
    }
    return true;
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
    auto rules = context.fetch<WordReplacement>({.predicate = Predicate::equal(QStringLiteral("isEnabled"), true)});
    if (!rules) {
        return text;
    }
    // Matching is done on the composed form, so a rule typed as "café" also fires on text that spells the
    // accent as a combining mark, and the other way round. A text that no rule changed is handed back
    // exactly as it came, whatever its normalization.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString result = composed;
    // A dictionary holds thousands of rules and a dictation mentions a handful: a rule whose folded
    // variant is not in the folded text cannot match under case-insensitive matching, so its pattern is
    // never run. The folded copy is renewed whenever a rule changed the text.
    QString folded = TextCharacters::caseFolded(result);
    for (const WordReplacement* rule : rules.value()) {
        const QString replacement = rule->replacementText();
        for (const QString& written : variantsOf(rule->originalText())) {
            const QString variant = written.normalized(QString::NormalizationForm_C);
            if (usesWordBoundaries(variant)) {
                if (!folded.contains(TextCharacters::caseFolded(variant))) {
                    continue;
                }
                const auto regex = wholeWordRegex(variant);
                if (regex) {
                    // Inserted as it stands: "$5" and backslashes in a replacement are the user's text.
                    QString replaced = regex->replaceAllLiteral(result, replacement);
                    if (replaced != result) {
                        result = std::move(replaced);
                        folded = TextCharacters::caseFolded(result);
                    }
                }
            } else {
                const QString before = result;
                result.replace(variant, replacement, Qt::CaseInsensitive);
                if (result != before) {
                    folded = TextCharacters::caseFolded(result);
                }
            }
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
        if (trigger.toLower().startsWith(QStringLiteral("my "))) {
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

std::optional<QString> WordReplacementService::riskyCommonPhrase(const QStringList& candidates) {
    static const QStringList commonWords{
        QStringLiteral("my"),   QStringLiteral("the"), QStringLiteral("a"),    QStringLiteral("an"),
        QStringLiteral("your"), QStringLiteral("our"), QStringLiteral("this"), QStringLiteral("that"),
        QStringLiteral("his"),  QStringLiteral("her"), QStringLiteral("its"),  QStringLiteral("their"),
        QStringLiteral("i"),    QStringLiteral("we"),  QStringLiteral("you"),  QStringLiteral("it"),
    };
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    for (const QString& candidate : candidates) {
        qsizetype begin = 0;
        qsizetype end = candidate.size();
        while (begin < end && isBlank(candidate.at(begin))) {
            ++begin;
        }
        while (end > begin && isBlank(candidate.at(end - 1))) {
            --end;
        }
        const QString trimmed = candidate.mid(begin, end - begin);
        const QString lowered = trimmed.toLower();
        if (lowered.isEmpty() || lowered.startsWith(kShortcutPrefix)) {
            continue;
        }
        const QString firstWord = lowered.section(u' ', 0, 0);
        if (commonWords.contains(firstWord)) {
            return trimmed;
        }
    }
    return std::nullopt;
}
