#pragma once

#include "platform/Regex.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ModelContext;

// Applies the personal dictionary (the enabled WordReplacement rules) to the text of every dictation,
// rewrites old voice-shortcut triggers at launch, and warns about triggers that start with a common word.
//
// Rules are fetched afresh on every call; only compiled patterns are kept, keyed by pattern text. Every
// writer of rules saves its context and then calls invalidateRegexCache(), which keeps the cache to the
// patterns the current rules need.
//
// Main thread only, like the context it is handed, so the cache needs no lock.
class WordReplacementService {
public:
    using RegexCache = QHash<QString, std::shared_ptr<const Regex>>;

    WordReplacementService() = default;
    virtual ~WordReplacementService() = default;
    WordReplacementService(const WordReplacementService&) = delete;
    WordReplacementService& operator=(const WordReplacementService&) = delete;

    // The process-wide instance, created on first use.
    static WordReplacementService& shared();

    virtual void invalidateRegexCache();
    // Shortcut rules whose trigger starts with "my " get "insert " in front, so that saying "my email"
    // in a sentence no longer fires them. Runs at every start; a failed fetch or save changes nothing
    // on disk and is not reported.
    virtual void migrateShortcutTriggers(ModelContext& context);
    // `text` with every enabled rule applied, in the order the store yields them. Never fails: when
    // the rules cannot be read the text comes back as given.
    virtual QString applyReplacements(const QString& text, ModelContext& context);

    // The first candidate (trimmed of spaces and tabs, letter case as typed) whose first word is one of
    // the common words ("my", "the", "a", ...), skipping those that already start with "insert ".
    static std::optional<QString> riskyCommonPhrase(const QStringList& candidates);

    const RegexCache& regexCache() const { return m_regexCache; }

private:
    // False for variants written in scripts without spaces between words (Japanese kana, CJK
    // ideographs, Hangul syllables, Thai): those are replaced wherever they occur.
    static bool usesWordBoundaries(const QString& variant);
    // The compiled case-insensitive whole-word pattern for `variant`, from the cache when it is there;
    // nullptr when it does not compile (nothing is cached then).
    std::shared_ptr<const Regex> wholeWordRegex(const QString& variant);

    RegexCache m_regexCache;
};
