#include "ui/models/ModelActions.h"

#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "platform/base/Logging.h"
#include "platform/desktop/Workspace.h"
#include "recognition/TranscriptionPerformanceGuard.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcModelManagementView, "ModelManagementView")

namespace {

constexpr double kSuccessSeconds = 3;
constexpr double kErrorSeconds = 5;

std::optional<WhisperModel> listedFile(const TranscriptionState& state, const QString& name) {
    const QList<WhisperModel>& files = state.availableModels();
    const auto found =
        std::find_if(files.cbegin(), files.cend(), [&](const WhisperModel& file) { return file.name == name; });
    if (found == files.cend()) {
        return std::nullopt;
    }
    return *found;
}

QCoro::Task<> downloadTask(QPointer<TranscriptionState> state, LocalModel model) {
    TranscriptionState* starting = state.data();
    if (starting == nullptr) {
        co_return;
    }
    QCoro::Task<> transfer = starting->downloadModel(model);
    co_await transfer;
    if (state && listedFile(*state, model.name)) {
        state->notes().showNotification(QStringLiteral("Downloaded ") + model.displayName, NotificationType::success,
                                        kSuccessSeconds);
    }
}

QCoro::Task<> deleteTask(QPointer<TranscriptionState> state, WhisperModel file, QString displayName) {
    QCoro::Task<bool> deletion = state->deleteModel(file);
    const bool deleted = co_await deletion;
    TranscriptionState* owner = state.data();
    if (owner == nullptr) {
        co_return;
    }
    // The library refuses or fails some deletions (a running dictation, a file that cannot go): the
    // note says what really happened, in the words the model's card shows.
    if (deleted) {
        owner->notes().showNotification(QStringLiteral("Deleted ") + displayName, NotificationType::success,
                                        kSuccessSeconds);
    } else {
        const QString why =
            owner->modelFailures().value(file.name, displayName + QStringLiteral(" could not be deleted."));
        owner->notes().showNotification(why, NotificationType::error, kErrorSeconds,
                                        NoteSubject{NoteSubject::Topic::modelFile, file.name});
    }
}

QCoro::Task<> importTask(QPointer<TranscriptionState> state, QString path, ModelActions::ImportReplies replies) {
    // The notes are the library's; the page shows the outcome too: a failure beside the button that
    // started it, a model on its card.
    QCoro::Task<TranscriptionState::ImportOutcome> copy = state->importLocalModel(path);
    const TranscriptionState::ImportOutcome outcome = co_await copy;
    if (!outcome.modelName) {
        if (replies.failed) {
            replies.failed(outcome.failure);
        }
    } else if (replies.imported) {
        replies.imported(*outcome.modelName, QFileInfo(path).fileName());
    }
}

}  // namespace

namespace ModelActions {

void select(TranscriptionState& state, const TranscriptionModel& model) {
    if (model.provider() == ModelProvider::local) {
        state.performanceGuard().rearm();
    }
    state.setDefaultTranscriptionModel(model);
    state.notes().showNotification(QStringLiteral("Selected ") + model.displayName(), NotificationType::success,
                                   kSuccessSeconds);
}

void download(TranscriptionState& state, const LocalModel& model) {
    downloadTask(QPointer<TranscriptionState>(&state), model);
}

void cancelDownload(TranscriptionState& state, const LocalModel& model) {
    state.cancelDownload(model.name);
}

void remove(TranscriptionState& state, const TranscriptionModel& model) {
    const std::optional<WhisperModel> file = listedFile(state, model.name());
    if (!file) {
        return;
    }
    deleteTask(QPointer<TranscriptionState>(&state), *file, model.displayName());
}

void reveal(TranscriptionState& state, const TranscriptionModel& model) {
    const std::optional<WhisperModel> file = listedFile(state, model.name());
    if (!file) {
        return;
    }
    Workspace::revealFile(file->url);
}

void discardPartialDownload(TranscriptionState& state, const LocalModel& model) {
    state.discardPartialDownload(model.name);
}

void keepSystemSpeech(TranscriptionState& state) {
    state.performanceGuard().acknowledgeSwitch();
}

void import(TranscriptionState& state, const ImportResult& result, ImportReplies replies) {
    if (result.error) {
        qCCritical(lcModelManagementView).noquote() << "File import failed:" << *result.error;
        state.notes().showNotification(QStringLiteral("Import failed: ") + *result.error, NotificationType::error,
                                       kSuccessSeconds, NoteSubject{NoteSubject::Topic::modelImport, {}});
        if (replies.failed) {
            QString reason = *result.error;
            if (reason.size() > 1 && reason.at(0).isUpper() && reason.at(1).isLower()) {
                reason[0] = reason.at(0).toLower();
            }
            replies.failed(QStringLiteral("The file could not be chosen: ") + reason +
                   (reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")));
        }
        return;
    }
    if (result.files.isEmpty()) {
        return;
    }
    importTask(QPointer<TranscriptionState>(&state), result.files.first(), std::move(replies));
}

}  // namespace ModelActions
