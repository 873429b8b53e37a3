#pragma once

#include "cleanup/ExportedReplacement.h"
#include "platform/base/Result.h"
#include "ui/dictionary/RuleFields.h"
#include "ui/dictionary/TransferError.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class ModelContext;

// Takes a dictionary file into the store: the whole file is checked before anything is written, each
// entry must be a rule the add sheet would take (RuleFields), and the new rules are saved together or
// not at all. Entries it cannot take are counted and named in the outcome; the rest still come in.
namespace DictionaryImport {

// Larger files are refused unread: a dictionary of this size holds far more rules than anyone keeps.
constexpr qint64 kMaximumFileBytes = 8 * 1024 * 1024;
// No spoken trigger runs this long; a longer one is a mistake in the file.
constexpr qsizetype kMaximumTriggerCharacters = 1000;
// Refused entries named in the outcome's message; the rest are counted.
constexpr int kNamedRefusals = 10;

// An entry of the file that does not make a rule: its place in the file (from 1) and why.
struct Refusal {
    int entry = 0;
    RuleFields::Problem problem = RuleFields::Problem::none;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// What a file brings, before anything is written.
struct Plan {
    QList<ExportedReplacement> additions;
    int skipped = 0;  // duplicates of stored rules
    QList<Refusal> refused;
};

struct Outcome {
    int added = 0;
    int skipped = 0;
    QList<Refusal> refused;
};

// The entries of the file at `path`: read whole (a leading UTF-8 byte-order mark skipped), decoded and
// checked, or the reason it cannot be taken.
Result<QList<ExportedReplacement>, TransferError> read(const QString& path);
// The same for bytes already read.
Result<QList<ExportedReplacement>, TransferError> decode(QByteArray bytes);

// The stored rules' whole trigger texts, lower-cased: what a duplicate is compared with. Read from the
// store itself, without a record per rule.
Result<QSet<QString>, TransferError> storedTriggers(ModelContext& context);

// Refuses each entry the add sheet would refuse; counts as skipped each whose whole trigger text (letter
// case ignored) is one of `existing`; the others are to be added, with their texts, state and date and
// their source (manual when it names none of the four). `progress` hears how many entries are done.
Plan plan(const QList<ExportedReplacement>& entries, const QSet<QString>& existing,
          const std::function<void(qsizetype done)>& progress = {});
// Adds the plan's rules, saved once; a failed save adds nothing.
Result<Outcome, TransferError> apply(const Plan& plan, ModelContext& context);

// The same on a worker thread, through a connection of its own to the context's store file, so that the
// window stays live while tens of thousands of rules are written; once they are, the context reports
// them (didSave) and the cleanup reads its rules again, on the context's thread, before the future ends.
// A store kept in memory, or closed, has no file for another connection: its rules are applied at once.
QFuture<Result<Outcome, TransferError>> applyLater(const Plan& plan, ModelContext& context);

// read() and plan() on a worker thread, its progress reported from 0 to 100; apply() is the caller's.
QFuture<Result<Plan, TransferError>> planFileLater(const QString& path, QSet<QString> existing);

// "Import completed: 2 added, 0 skipped (duplicates)", and the refused entries when there are any:
// "…, 2 refused (entry 3: no original; entry 8: no replacement)".
QString completionMessage(const Outcome& outcome);

}  // namespace DictionaryImport
