#include "app/TranscriptionState.h"

#include "platform/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcTranscriptionState, "TranscriptionState")

TranscriptionState::TranscriptionState(ModelContext& modelContext, QObject* parent)
    : QObject(parent), m_modelContext(modelContext) {}

QCoro::Task<> TranscriptionState::resetOnLaunch() {
    qCInfo(lcTranscriptionState) << "launch reset: recorder" << recordingStateName(m_recordingState);
    co_return;
}

void TranscriptionState::setRecordingState(RecordingState state) {
    if (m_recordingState == state) {
        return;
    }
    qCInfo(lcTranscriptionState) << "recording state" << recordingStateName(m_recordingState) << "->"
                                 << recordingStateName(state);
    m_recordingState = state;
    Q_EMIT recordingStateChanged();
}
