#pragma once

#include "cleanup/DictionaryPack.h"
#include "cleanup/ExportedReplacement.h"
#include "platform/store/ModelResult.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ModelContext;

// The thirteen built-in vocabulary packs: their table, installing a selection of them into the personal
// dictionary as ordinary rules of source dictionaryPack, and the map from a trigger back to its pack.
// There is no uninstall: once installed, pack entries are rules like any other.
//
// Main thread only: pack files are read synchronously, and the lookup is cached without a lock.
namespace DictionaryPackService {

// Where the built-in pack files are compiled in.
inline const QString kBuiltInPackFolder = QStringLiteral(":/packs");

// The thirteen packs, in display order.
const QList<DictionaryPack>& availablePacks();

// Adds the entries of the chosen packs and returns how many rules it added. Unknown ids, and packs
// whose file is missing or malformed, are skipped (with a log line, never a message to the user).
//
// An entry is left out when any of its comma-separated triggers (trimmed, letter case ignored) is
// already a trigger of a stored rule of any source, or of an entry added earlier in the same call.
// So installing a pack again adds nothing, the user's own rule for a trigger always wins over a pack's,
// and a trigger that several chosen packs share is added once, from the first of them in table order.
//
// Saves the context and, when rules were added, empties the rule cache. When the save fails the added
// rules are taken out of the context again and the save's error is returned: nothing was installed.
ModelResult<int> installPacks(const QSet<QString>& packIDs, ModelContext& context);

// Lower-cased trigger -> the packs whose files hold it, in table order, each once: a term several
// fields use ("HIPAA") belongs to each of them. Keys are each trimmed comma-separated trigger and, for
// entries whose trigger text is not a single trimmed trigger, also the entry's whole trigger text
// lower-cased, so that an installed rule is found by its stored text as it stands. Built on the first
// call from all pack files and kept from then on; it describes the files, not what is installed.
QHash<QString, QList<DictionaryPack>> originalTextToPackLookup();

// The entries of a pack's file in file order; nothing when it is missing or malformed (logged).
std::optional<QList<ExportedReplacement>> readPack(const DictionaryPack& pack);

// The trimmed (spaces and tabs), lower-cased, non-empty comma-separated triggers of a trigger text.
QStringList triggerVariants(const QString& originalText);

// Reads pack files from `folder` instead of the built-in ones and forgets the cached lookup, for
// tests; kBuiltInPackFolder restores the built-in files.
void setPackFolder(const QString& folder);
QString packFolder();

}  // namespace DictionaryPackService
