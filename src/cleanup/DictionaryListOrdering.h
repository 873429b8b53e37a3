#pragma once

#include "cleanup/WordReplacement.h"

#include <QSet>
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

// The order the store sorts trigger texts in (SQLite's binary collation): Unicode code points, compared
// one by one, a prefix first; for a list read in pieces and put together in memory.
bool storedTextLess(QStringView lhs, QStringView rhs);

// The rules by the kind the page lists them under, each rule's source read once (a dictionary may hold
// tens of thousands): the recentLimit newest learned rules, the manual ones (which include unknown
// stored sources) and the older learned ones, each newest first, and the pack rules in the order given;
// voice shortcuts under none.
struct Kinds {
    std::vector<WordReplacement*> recent;
    std::vector<WordReplacement*> manual;
    std::vector<WordReplacement*> older;
    std::vector<WordReplacement*> packs;
};
Kinds byKind(const std::vector<WordReplacement*>& rules);

template <typename Pack>
struct PackEntries {
    Pack pack;
    std::vector<WordReplacement*> entries;
};

// The pack rules grouped by the packs whose files hold their whole trigger text, lower-cased (neither
// split at commas nor trimmed, so a rule edited away from its pack's entry joins no group). `lookup` maps
// lower-cased triggers to the list of packs that hold them, in table order (a QHash or QMap of lists of
// packs that have `id` and `name`).
//
// A term several packs hold is listed under each of them that the dictionary has, so that every pack
// counts all of its terms, as the pack browser does: a pack counts as had when a rule only it holds is
// stored. A shared rule none of whose packs is had goes under the first of them. Only packs with at least
// one rule get a group; groups come in text order of the pack's name, entries in text order of their
// trigger.
template <typename Lookup>
auto entriesByPack(const std::vector<WordReplacement*>& rules, const Lookup& lookup) {
    using Pack = typename Lookup::mapped_type::value_type;
    using Group = PackEntries<Pack>;
    const auto ownersOf = [&lookup](const WordReplacement* rule) -> const typename Lookup::mapped_type* {
        if (rule->source() != WordReplacement::Source::dictionaryPack) {
            return nullptr;
        }
        const auto found = lookup.constFind(rule->originalText().toLower());
        return found == lookup.constEnd() || found.value().isEmpty() ? nullptr : &found.value();
    };
    QSet<QString> had;
    for (const WordReplacement* rule : rules) {
        if (const auto* owners = ownersOf(rule); owners != nullptr && owners->size() == 1) {
            had.insert(owners->constFirst().id);
        }
    }
    std::vector<Group> groups;
    const auto addTo = [&groups](const Pack& pack, WordReplacement* rule) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const Group& candidate) { return candidate.pack.id == pack.id; });
        if (group == groups.end()) {
            groups.push_back(Group{pack, {rule}});
        } else {
            group->entries.push_back(rule);
        }
    };
    for (WordReplacement* rule : rules) {
        const auto* owners = ownersOf(rule);
        if (owners == nullptr) {
            continue;
        }
        bool placed = false;
        for (const Pack& pack : *owners) {
            if (had.contains(pack.id)) {
                addTo(pack, rule);
                placed = true;
            }
        }
        if (!placed) {
            addTo(owners->constFirst(), rule);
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
