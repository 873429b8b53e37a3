/*
 * Sorts a flat list of rules into the page's sections and keeps which of them are open.
 * Expansion::read() takes the open state from the user defaults, grouped() stamps it on each
 * section it builds, and toggle() writes the flipped state back for the next read. Sections are
 * found by key throughout: three fixed keys, or the pack prefix followed by an id. The rules are
 * passed as plain pointers and are neither owned nor changed here.
 */
#include "ui/dictionary/DictionarySections.h"

#include "cleanup/DictionaryListOrdering.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/Predicate.h"

#include <algorithm>

namespace DictionarySections {

namespace {

// The faded orange of the older learned rules: the same kind as the recent ones, set back.
constexpr qreal kOlderIconOpacity = 0.6;

// The braces fill DictionarySection by position, so the values must follow the order of its
// fields. The open state is looked up by the same key the section carries.
DictionarySection section(const QString& key, const QString& title, const QString& icon, QVColors::Hue hue,
                          const Expansion& expansion, std::vector<WordReplacement*> rules, qreal opacity = 1.0) {
    return DictionarySection{key, title, icon, hue, opacity, expansion.isExpanded(key), std::move(rules)};
}

}  // namespace

// With nothing stored, the recent and manual sections start open and the older one folded. The
// packs share a single stored string, which is parsed into the ids of the open ones.
Expansion Expansion::read(const UserDefaults& defaults) {
    Expansion expansion;
    expansion.recent = defaults.boolValue(recentExpandedKey, true);
    expansion.manual = defaults.boolValue(otherExpandedKey, true);
    expansion.older = defaults.boolValue(olderAutoExpandedKey, false);
    expansion.packs =
        DictionaryListOrdering::expandedPackIds(defaults.string(DictionaryListOrdering::packsExpandedKey));
    return expansion;
}

bool Expansion::isExpanded(const QString& sectionKey) const {
    if (sectionKey == recentKey) {
        return recent;
    }
    if (sectionKey == manualKey) {
        return manual;
    }
    if (sectionKey == olderKey) {
        return older;
    }
    // For "pack:x" the prefix is cut off and "x" looked up among the open packs. A key of no known
    // form counts as folded.
    return sectionKey.startsWith(packKeyPrefix) && packs.contains(sectionKey.mid(packKeyPrefix.size()));
}

// Must name the same keys that Expansion::read() reads; one missing here would not be recognised
// as affecting the sections.
bool isExpansionSetting(const QString& key) {
    return key == recentExpandedKey || key == otherExpandedKey || key == olderAutoExpandedKey ||
           key == DictionaryListOrdering::packsExpandedKey;
}

std::vector<DictionarySection> grouped(const std::vector<WordReplacement*>& rules,
                                       const QHash<QString, QList<DictionaryPack>>& packLookup,
                                       const Expansion& expansion) {
    return grouped(DictionaryListOrdering::byKind(rules), packLookup, expansion);
}

// Takes the kinds by value so that their lists can be moved into the sections. The order of the
// blocks below is the order shown: recent, manual, older, then packs. A fixed section without
// rules is left out.
std::vector<DictionarySection> grouped(DictionaryListOrdering::Kinds kinds,
                                       const QHash<QString, QList<DictionaryPack>>& packLookup,
                                       const Expansion& expansion) {
    std::vector<DictionarySection> sections;
    if (!kinds.recent.empty()) {
        sections.push_back(section(recentKey, QStringLiteral("Recently Auto-Learned"), QStringLiteral("sparkles"),
                                   QVColors::Hue::orange, expansion, std::move(kinds.recent)));
    }
    if (!kinds.manual.empty()) {
        sections.push_back(section(manualKey, QStringLiteral("Manual Entries"),
                                   QStringLiteral("hand.point.up.left.fill"), QVColors::Hue::blue, expansion,
                                   std::move(kinds.manual)));
    }
    if (!kinds.older.empty()) {
        sections.push_back(section(olderKey, QStringLiteral("Older Auto-Learned"), QStringLiteral("sparkles"),
                                   QVColors::Hue::orange, expansion, std::move(kinds.older), kOlderIconOpacity));
    }
    // Pack sections follow the order in which entriesByPack() returns the groups, and no group is
    // dropped here.
    for (auto& group : DictionaryListOrdering::entriesByPack(kinds.packs, packLookup)) {
        sections.push_back(section(packKeyPrefix + group.pack.id, group.pack.name, group.pack.icon,
                                   QVColors::Hue::purple, expansion, std::move(group.entries)));
    }
    return sections;
}

// Keeps the incoming order, and a rule whose original and replacement both match still appears
// once.
std::vector<WordReplacement*> filtered(const std::vector<WordReplacement*>& rules, const QString& searchText) {
    std::vector<WordReplacement*> matching;
    std::copy_if(rules.cbegin(), rules.cend(), std::back_inserter(matching),
                 [&searchText](const WordReplacement* rule) {
                     return Predicate::textContains(rule->originalText(), searchText) ||
                            Predicate::textContains(rule->replacementText(), searchText);
                 });
    return matching;
}

// True as soon as one rule is something other than a voice shortcut; false for an empty list. The
// comparison heeds letter case, so a stored "Shortcut" counts as a correction.
bool hasCorrections(const std::vector<WordReplacement*>& rules) {
    // The stored text itself: only exactly "shortcut" is a voice shortcut here.
    const QString shortcut = WordReplacement::sourceText(WordReplacement::Source::shortcut);
    return std::any_of(rules.cbegin(), rules.cend(),
                       [&shortcut](const WordReplacement* rule) { return rule->sourceRaw() != shortcut; });
}

// Flips the stored state, read afresh, rather than what a caller last saw. With nothing stored,
// the recent section reads as open, so its first toggle writes false. An unknown key changes
// nothing.
void toggle(const QString& sectionKey, UserDefaults& defaults) {
    const Expansion expansion = Expansion::read(defaults);
    if (sectionKey == recentKey) {
        defaults.setBool(recentExpandedKey, !expansion.recent);
    } else if (sectionKey == manualKey) {
        defaults.setBool(otherExpandedKey, !expansion.manual);
    } else if (sectionKey == olderKey) {
        defaults.setBool(olderAutoExpandedKey, !expansion.older);
    } else if (sectionKey.startsWith(packKeyPrefix)) {
        // The prefix is removed because the stored pack string holds bare ids, as isExpanded()
        // expects.
        DictionaryListOrdering::togglePack(sectionKey.mid(packKeyPrefix.size()), defaults);
    }
}

}  // namespace DictionarySections
