#pragma once

#include "cleanup/WordReplacement.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class UserDefaults;

// The orders of the dictionary page's lists: the learned and manual rules newest first, the installed
// pack rules grouped by pack, and the stored set of unfolded pack sections.
//
// Every sort is stable, so rules that compare equal keep the order they were given in; the page hands
// in its rules sorted by trigger text, and that is what ties fall back to.
namespace DictionaryListOrdering {

// Setting that holds the ids of the unfolded pack sections, in text order, joined by ",".
inline const QString packsExpandedKey = QStringLiteral("dict_packsExpanded");
// How many learned rules the "recent" section shows; the rest go to the older section.
constexpr std::size_t recentLimit = 5;

// Text order: Unicode scalar values of the composed (NFC) forms, compared one by one; a prefix comes
// first. No case folding and no locale collation, so "Banana" sorts before "apple".
bool textOrderLess(const QString& lhs, const QString& rhs);
// Sorts stably in text order.
void sortInTextOrder(QStringList& texts);

// Later dateAdded first; equal dates keep their given order.
std::vector<WordReplacement*> newestFirst(std::vector<WordReplacement*> rules);
// Stably in text order of originalText.
std::vector<WordReplacement*> byTriggerText(std::vector<WordReplacement*> rules);

// The learned rules, newest first, at most recentLimit of them.
std::vector<WordReplacement*> recentEntries(const std::vector<WordReplacement*>& rules);
// The learned rules that recentEntries() leaves out, newest first.
std::vector<WordReplacement*> olderAutoLearned(const std::vector<WordReplacement*>& rules);
// The rules whose source reads as manual (which includes unknown stored sources), newest first.
std::vector<WordReplacement*> manualEntries(const std::vector<WordReplacement*>& rules);

template <typename Pack>
struct PackEntries {
    Pack pack;
    std::vector<WordReplacement*> entries;
};

// The pack rules grouped by the pack whose file holds their whole trigger text, lower-cased (neither
// split at commas nor trimmed, so a rule edited away from its pack's entry joins no group). `lookup`
// maps lower-cased triggers to packs (a QHash or QMap whose packs have `id` and `name`). Only packs
// with at least one rule get a group; groups come in text order of the pack's name, entries in text
// order of their trigger.
template <typename Lookup>
std::vector<PackEntries<typename Lookup::mapped_type>> entriesByPack(const std::vector<WordReplacement*>& rules,
                                                                     const Lookup& lookup) {
    using Group = PackEntries<typename Lookup::mapped_type>;
    std::vector<Group> groups;
    for (WordReplacement* rule : rules) {
        if (rule->source() != WordReplacement::Source::dictionaryPack) {
            continue;
        }
        const auto found = lookup.constFind(rule->originalText().toLower());
        if (found == lookup.constEnd()) {
            continue;
        }
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const Group& candidate) { return candidate.pack.id == found.value().id; });
        if (group == groups.end()) {
            groups.push_back(Group{found.value(), {rule}});
        } else {
            group->entries.push_back(rule);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& lhs, const Group& rhs) { return textOrderLess(lhs.pack.name, rhs.pack.name); });
    for (Group& group : groups) {
        group.entries = byTriggerText(std::move(group.entries));
    }
    return groups;
}

// The pack ids a stored "dict_packsExpanded" value names: split at ",", empty pieces dropped.
QStringList expandedPackIds(const QString& packsExpanded);
// The value to store after folding or unfolding `packId`: the id removed when it is there, added when
// it is not, the set in text order joined by "," (the empty text for no unfolded pack).
QString togglePack(const QString& packsExpanded, const QString& packId);
// Folds or unfolds `packId` in the stored setting.
void togglePack(const QString& packId, UserDefaults& defaults);

}  // namespace DictionaryListOrdering
