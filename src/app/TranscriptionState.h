#pragma once

#include "app/RecordingState.h"

#include <QCoroTask>
#include <QObject>

class ModelContext;

// The dictation controller: the one observable object every trigger, indicator and page talks to.
// It holds the store's main context for the history it writes.
class TranscriptionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMiniRecorderVisible READ isMiniRecorderVisible NOTIFY isMiniRecorderVisibleChanged)

public:
    explicit TranscriptionState(ModelContext& modelContext, QObject* parent = nullptr);

    ModelContext& modelContext() const { return m_modelContext; }

    RecordingState recordingState() const { return m_recordingState; }
    bool isMiniRecorderVisible() const { return m_isMiniRecorderVisible; }

    // The launch reset, run once when the main window content first appears.
    QCoro::Task<> resetOnLaunch();

Q_SIGNALS:
    void recordingStateChanged();
    void isMiniRecorderVisibleChanged();

protected:
    void setRecordingState(RecordingState state);

private:
    ModelContext& m_modelContext;
    RecordingState m_recordingState = RecordingState::idle;
    bool m_isMiniRecorderVisible = false;
};
