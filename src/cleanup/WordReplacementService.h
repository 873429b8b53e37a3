#pragma once

#include "cleanup/WordReplacementIndex.h"
#include "platform/base/Regex.h"
#include "platform/store/SqliteDatabase.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ModelContext;
class WordReplacement;

// Applies the personal dictionary (the enabled WordReplacement rules) to the text of every dictation,
// rewrites old voice-shortcut triggers at launch, and warns about triggers that start with a common word.
//
// Every call applies the rules as the context holds them at that moment. What it derives from them is
// kept between calls: the fetched rules while the store's saved data is unchanged, the prepared
// triggers (WordReplacementIndex) while the trigger texts are the same, and compiled patterns keyed by
// pattern text. Every writer of rules saves its context and then calls invalidateRegexCache(), which
// keeps the cache to the patterns the current rules need.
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
    // Whether migrateShortcutTriggers() puts "insert " in front of a voice shortcut with this trigger.
    static bool prefixesShortcutTrigger(const QString& trigger);
    // `text` with every enabled rule applied, in the order the store yields them. Never fails: when
    // the rules cannot be read the text comes back as given.
    virtual QString applyReplacements(const QString& text, ModelContext& context);

    // The first candidate (trimmed of spaces and tabs, letter case as typed) that is a common phrase: its
    // first word one of the common words ("my", "the", "a", ...) and every other word an everyday one
    // ("my email", not "my gonna"), skipping those that already start with "insert ".
    static std::optional<QString> riskyCommonPhrase(const QStringList& candidates);

    const RegexCache& regexCache() const { return m_regexCache; }

private:
    // The enabled rules in store order, as a fetch returns them, reusing the last fetch from the same
    // context while its store's saved data has not changed (`reused` tells); nothing when the fetch fails.
    std::optional<std::vector<WordReplacement*>> enabledRules(ModelContext& context, bool& reused);
    // The compiled case-insensitive whole-word pattern for `variant`, from the cache when it is there;
    // nullptr when it does not compile (nothing is cached then).
    std::shared_ptr<const Regex> wholeWordRegex(const QString& variant);

    RegexCache m_regexCache;

    struct FetchedRules {
        QPointer<ModelContext> context;
        SqliteDatabase::Revision revision;
        std::vector<WordReplacement*> rules;
        // The index was checked against these rules' trigger texts while the context held no unsaved
        // edits: as long as it still holds none, the texts are the saved ones and need no new check.
        bool indexMatchesSaved = false;
    };
    FetchedRules m_fetched;
    std::unique_ptr<const WordReplacementIndex> m_index;
};
