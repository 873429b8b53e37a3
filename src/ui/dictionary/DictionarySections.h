#pragma once

#include "cleanup/DictionaryListOrdering.h"
#include "cleanup/DictionaryPack.h"
#include "ui/dictionary/DictionarySection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class UserDefaults;
class WordReplacement;

// What the dictionary page lists, worked out afresh from the stored rules (in trigger-text order, as
// the page reads them) at every change: the sections of the grouped view, the search result and the
// choice between them.
namespace DictionarySections {

inline const QString recentExpandedKey = QStringLiteral("dict_recentExpanded");
inline const QString otherExpandedKey = QStringLiteral("dict_otherExpanded");
inline const QString olderAutoExpandedKey = QStringLiteral("dict_olderAutoExpanded");

inline const QString recentKey = QStringLiteral("recent");
inline const QString manualKey = QStringLiteral("manual");
inline const QString olderKey = QStringLiteral("older");
inline const QString packKeyPrefix = QStringLiteral("pack:");

// Which sections are unfolded, as the four settings store it.
struct Expansion {
    bool recent = true;
    bool manual = true;
    bool older = false;
    QStringList packs;

    static Expansion read(const UserDefaults& defaults);
    bool isExpanded(const QString& sectionKey) const;
};

// Whether a change of this setting changes what the sections show.
bool isExpansionSetting(const QString& key);

// "Recently Auto-Learned", "Manual Entries" and "Older Auto-Learned" when they hold rules, then one
// section per pack that has a stored rule, by the pack's name.
std::vector<DictionarySection> grouped(const std::vector<WordReplacement*>& rules,
                                       const QHash<QString, QList<DictionaryPack>>& packLookup,
                                       const Expansion& expansion);
// The same from the rules already sorted by kind (DictionaryListOrdering::byKind).
std::vector<DictionarySection> grouped(DictionaryListOrdering::Kinds kinds,
                                       const QHash<QString, QList<DictionaryPack>>& packLookup,
                                       const Expansion& expansion);

// The rules whose trigger or replacement contains `searchText` (as typed, letter case ignored), in the
// order given: every source, enabled or not.
std::vector<WordReplacement*> filtered(const std::vector<WordReplacement*>& rules, const QString& searchText);

// Whether any rule is not a voice shortcut: without one the corrections tab shows its empty state.
bool hasCorrections(const std::vector<WordReplacement*>& rules);

// Folds or unfolds a section: the three fixed ones write their own setting, a pack section toggles its
// id among the unfolded packs.
void toggle(const QString& sectionKey, UserDefaults& defaults);

}  // namespace DictionarySections
