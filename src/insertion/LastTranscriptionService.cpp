#include "insertion/LastTranscriptionService.h"

#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "insertion/CursorPaster.h"
#include "platform/base/Clock.h"
#include "platform/store/ModelContext.h"

#include <QFileInfo>
#include <QUrl>

namespace {

constexpr double kNoteSeconds = 3.0;

const QString kNoTranscription = QStringLiteral("No transcription available");
const QString kAudioNotFound = QStringLiteral("Cannot retry: Audio file not found");
const QString kNoModel = QStringLiteral("No transcription model selected");

bool audioFileExists(const Transcription& entry) {
    const std::optional<QString> urlText = entry.audioFileURL();
    if (!urlText || urlText->isEmpty()) {
        return false;
    }
    const QUrl url(*urlText, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !url.isLocalFile()) {
        return false;
    }
    return QFileInfo(url.toLocalFile()).isFile();
}

}  // namespace

Transcription* LastTranscriptionService::getLastTranscription(ModelContext& context) {
    const auto newest = Transcription::newest(context);
    return newest ? newest.value() : nullptr;
}

void LastTranscriptionService::pasteLastTranscription(ModelContext& context) {
    const Transcription* entry = getLastTranscription(context);
    if (entry == nullptr) {
        NotificationManager::shared().showNotification(kNoTranscription, NotificationType::error, kNoteSeconds);
        return;
    }
    // The text as it is now; a change to the history during the wait does not alter what is pasted.
    const QString text = entry->text();
    Clock::system().schedule(Clock::seconds(kRepasteDelaySeconds), nullptr, [text] {
        CursorPaster::pasteAtCursor(text, std::nullopt, CursorPaster::Context::readNow);
    });
}

void LastTranscriptionService::retryLastTranscription(ModelContext& context, TranscriptionState& transcriptionState) {
    Transcription* entry = getLastTranscription(context);
    if (entry == nullptr || !audioFileExists(*entry)) {
        NotificationManager::shared().showNotification(kAudioNotFound, NotificationType::error, kNoteSeconds);
        return;
    }
    if (!transcriptionState.currentTranscriptionModel()) {
        NotificationManager::shared().showNotification(kNoModel, NotificationType::error, kNoteSeconds);
        return;
    }
    transcriptionState.retryTranscription(entry);
}
