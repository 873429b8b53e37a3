#include "ui/dictionary/DictionaryImport.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

QUELVOX_LOGGING_CATEGORY(lcDictionaryImport, "DictionaryImport")

namespace DictionaryImport {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// How long an import's own connection waits for the app's to finish a write of its own, on the worker.
constexpr std::chrono::milliseconds kWriterLockWait{5000};

std::unique_ptr<WordReplacement> ruleFor(const ExportedReplacement& entry) {
    auto rule = std::make_unique<WordReplacement>(entry.originalText, entry.replacementText,
                                                  WordReplacement::sourceFromText(entry.source.value_or(QString())));
    rule->setEnabled(entry.isEnabled);
    rule->setDateAdded(entry.dateAdded);
    return rule;
}

Outcome outcomeOf(const Plan& planned) {
    const Outcome outcome{static_cast<int>(planned.additions.size()), planned.skipped, planned.refused};
    qCInfo(lcDictionaryImport) << "Imported" << outcome.added << "rules," << outcome.skipped << "skipped,"
                               << outcome.refused.size() << "refused";
    return outcome;
}

// The decoder's reason, and where in the file, counting entries from 1 as a reader of the file does.
QString describe(const ExportedReplacement::DecodeError& error) {
    QString where;
    if (error.index >= 0) {
        where = QStringLiteral("entry %1").arg(error.index + 1);
        if (!error.key.isEmpty()) {
            where += QStringLiteral(", \u201c%1\u201d").arg(error.key);
        }
    }
    return where.isEmpty() ? error.description() : error.description() + QStringLiteral(" (") + where + u')';
}

}  // namespace

Result<QList<ExportedReplacement>, TransferError> read(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return TransferError{QStringLiteral("The file couldn’t be opened because it isn’t a regular file.")};
    }
    const QString tooLarge = QStringLiteral("The file is larger than %1 MB.").arg(kMaximumFileBytes / (1024 * 1024));
    if (info.size() > kMaximumFileBytes) {
        return TransferError{tooLarge};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TransferError{file.errorString()};
    }
    // Read no more than the limit and one byte, in case the file grew since it was looked at.
    QByteArray bytes = file.read(kMaximumFileBytes + 1);
    if (bytes.size() > kMaximumFileBytes) {
        return TransferError{tooLarge};
    }
    if (file.error() != QFileDevice::NoError) {
        return TransferError{file.errorString()};
    }
    return decode(std::move(bytes));
}

Result<QList<ExportedReplacement>, TransferError> decode(QByteArray bytes) {
    if (bytes.startsWith(kByteOrderMark)) {
        bytes.remove(0, kByteOrderMark.size());
    }
    auto entries = ExportedReplacement::decodeArray(bytes);
    if (!entries) {
        qCWarning(lcDictionaryImport).noquote() << "Import refused: malformed at" << entries.error().location();
        return TransferError{describe(entries.error())};
    }
    for (qsizetype i = 0; i < entries.value().size(); ++i) {
        if (TextCharacters::hasAtLeastCharacters(entries.value()[i].originalText, kMaximumTriggerCharacters + 1)) {
            qCWarning(lcDictionaryImport) << "Import refused: entry" << i << "has an overlong trigger";
            return TransferError{QStringLiteral("The original of entry %1 is longer than %2 characters.")
                                     .arg(i + 1)
                                     .arg(QLocale().toString(kMaximumTriggerCharacters))};
        }
    }
    return std::move(entries.value());
}

Result<QSet<QString>, TransferError> storedTriggers(ModelContext& context) {
    auto rows = context.fetchValues<WordReplacement>({}, {QStringLiteral("originalText")});
    if (!rows) {
        return TransferError{rows.error().description};
    }
    QSet<QString> existing;
    existing.reserve(static_cast<qsizetype>(rows.value().size()));
    for (const QVariantList& row : rows.value()) {
        existing.insert(row.value(0).toString().toLower());
    }
    return existing;
}

Plan plan(const QList<ExportedReplacement>& entries, const QSet<QString>& existing,
          const std::function<void(qsizetype done)>& progress) {
    // `existing` holds the rules as they stood when the import began: entries of this same file are not
    // among them, so two equal entries both come in.
    Plan planned;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ExportedReplacement& entry = entries[i];
        if (const RuleFields::Problem problem = RuleFields::check(entry.originalText, entry.replacementText);
            problem != RuleFields::Problem::none) {
            planned.refused.push_back({static_cast<int>(i + 1), problem});
        } else if (existing.contains(entry.originalText.toLower())) {
            ++planned.skipped;
        } else {
            planned.additions.push_back(entry);
        }
        if (progress) {
            progress(i + 1);
        }
    }
    return planned;
}

Result<Outcome, TransferError> apply(const Plan& planned, ModelContext& context) {
    RuleChanges changes(context);
    for (const ExportedReplacement& entry : planned.additions) {
        changes.insert(ruleFor(entry));
    }
    if (const auto saved = changes.save(); !saved) {
        return TransferError{saved.error().description};
    }
    return outcomeOf(planned);
}

QFuture<Result<Outcome, TransferError>> applyLater(const Plan& planned, ModelContext& context) {
    ModelStore& store = context.store();
    // A store kept in memory has no file another connection could reach, and a closed one is not to be
    // opened (and so made) anew: those are saved here, as a change of the page is.
    if (store.path().isEmpty() || store.database().isClosed()) {
        return QtFuture::makeReadyFuture(apply(planned, context));
    }
    // The app's own saves (a dictation's entry, a rule edited meanwhile) wait for the import's one write
    // instead of failing after the usual short wait.
    store.database().setBusyTimeout(kWriterLockWait);
    auto saved =
        QtConcurrent::run([planned, path = store.path(), schema = store.schema()]() -> Result<Outcome, TransferError> {
            if (!QFileInfo::exists(path)) {
                return TransferError{QStringLiteral("The dictionary’s store is gone")};
            }
            // Only the file's own connection writes while the app runs otherwise; this one may wait for it.
            auto opened = ModelStore::open(path, schema, kWriterLockWait);
            if (!opened) {
                return TransferError{opened.error().description};
            }
            opened.value()->database().setBusyTimeout(kWriterLockWait);
            // A context of this thread's own: a failed save takes nothing back from anyone else, and the
            // records go with it.
            ModelContext& writer = opened.value()->mainContext();
            for (const ExportedReplacement& entry : planned.additions) {
                writer.insert(ruleFor(entry));
            }
            if (const auto written = writer.save(); !written) {
                return TransferError{written.error().description};
            }
            return outcomeOf(planned);
        });
    return saved.then(&context, [&context](Result<Outcome, TransferError> outcome) {
        context.store().database().setBusyTimeout(SqliteDatabase::kDefaultBusyTimeout);
        if (outcome && outcome.value().added > 0) {
            // On the context's thread: the rules the cleanup matches with, and every list of rules, are
            // read again with the new ones.
            WordReplacementService::shared().invalidateRegexCache();
            context.noteSavedElsewhere(WordReplacement::schema());
        }
        return outcome;
    });
}

QFuture<Result<Plan, TransferError>> planFileLater(const QString& path, QSet<QString> existing) {
    return QtConcurrent::run([path, existing = std::move(existing)](QPromise<Result<Plan, TransferError>>& promise) {
        // Reading and decoding the file is the first tenth; each entry planned a share of the rest.
        constexpr int kRead = 10;
        constexpr int kDone = 100;
        promise.setProgressRange(0, kDone);
        auto entries = read(path);
        if (!entries) {
            promise.addResult(Result<Plan, TransferError>(entries.error()));
            return;
        }
        promise.setProgressValue(kRead);
        const qsizetype total = std::max<qsizetype>(entries.value().size(), 1);
        Plan planned = plan(entries.value(), existing, [&promise, total](qsizetype done) {
            promise.setProgressValue(kRead + static_cast<int>(done * (kDone - kRead) / total));
        });
        promise.addResult(Result<Plan, TransferError>(std::move(planned)));
    });
}

QString completionMessage(const Outcome& outcome) {
    QString message =
        QStringLiteral("Import completed: %1 added, %2 skipped (duplicates)").arg(outcome.added).arg(outcome.skipped);
    if (outcome.refused.isEmpty()) {
        return message;
    }
    QStringList named;
    for (const Refusal& refusal : outcome.refused.mid(0, kNamedRefusals)) {
        named << QStringLiteral("entry %1: %2").arg(refusal.entry).arg(RuleFields::describe(refusal.problem));
    }
    QString list = named.join(QStringLiteral("; "));
    if (outcome.refused.size() > kNamedRefusals) {
        list += QStringLiteral("; and %1 more").arg(outcome.refused.size() - kNamedRefusals);
    }
    return message + QStringLiteral(", %1 refused (%2)").arg(outcome.refused.size()).arg(list);
}

}  // namespace DictionaryImport
