#include "insertion/LastTranscriptionService.h"

#include "platform/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcLastTranscription, "LastTranscriptionService")

// Typing at the cursor is not there yet; these only say so.
void LastTranscriptionService::pasteLastTranscription(ModelContext&) {
    qCInfo(lcLastTranscription) << "Paste of the newest entry is not available yet";
}

void LastTranscriptionService::retryLastTranscription(ModelContext&, TranscriptionState&) {
    qCInfo(lcLastTranscription) << "Retry of the newest entry is not available yet";
}
