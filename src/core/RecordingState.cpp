#include "core/RecordingState.h"

QString recordingStateName(RecordingState state) {
    switch (state) {
    case RecordingState::idle:
        return QStringLiteral("idle");
    case RecordingState::recording:
        return QStringLiteral("recording");
    case RecordingState::transcribing:
        return QStringLiteral("transcribing");
    case RecordingState::busy:
        return QStringLiteral("busy");
    }
    return QStringLiteral("idle");
}
