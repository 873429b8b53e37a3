#pragma once

#include "app/RecordingState.h"
#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QDir>
#include <QList>
#include <QObject>
#include <QStandardPaths>

#include <optional>

class ModelContext;

// The dictation controller: the one observable object every trigger, indicator and page talks to.
// It holds the store's main context for the history it writes.
class TranscriptionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMiniRecorderVisible READ isMiniRecorderVisible NOTIFY isMiniRecorderVisibleChanged)
    Q_PROPERTY(bool isModelLoaded READ isModelLoaded NOTIFY isModelLoadedChanged)

public:
    explicit TranscriptionState(ModelContext& modelContext, QObject* parent = nullptr);

    ModelContext& modelContext() const { return m_modelContext; }

    RecordingState recordingState() const { return m_recordingState; }
    bool isMiniRecorderVisible() const { return m_isMiniRecorderVisible; }

    // The launch reset, run once when the main window content first appears.
    QCoro::Task<> resetOnLaunch();

    // Model library (TranscriptionStateModelManager.cpp, in quelvox_recognition): which models exist and
    // which one dictation uses. Models are matched by name only.

    // $XDG_DATA_HOME/com.quelvox.app/WhisperModels, created with the controller.
    const QString& modelsDirectory() const { return m_modelsDirectory; }
    // The model files found in the models folder.
    const QList<WhisperModel>& availableModels() const { return m_availableModels; }
    // The catalogue, then one imported model per listed file the catalogue does not name.
    const QList<TranscriptionModel>& allAvailableModels() const { return m_allAvailableModels; }
    // What dictation uses; none until a model is chosen.
    const std::optional<TranscriptionModel>& currentTranscriptionModel() const { return m_currentTranscriptionModel; }
    bool isModelLoaded() const { return m_isModelLoaded; }
    // The model file whose whisper.cpp context is loaded.
    const std::optional<WhisperModel>& loadedLocalModel() const { return m_loadedLocalModel; }

    // Rebuilds availableModels from the models folder; an unreadable folder keeps the old list.
    void loadAvailableModels();
    // Rebuilds allAvailableModels, then selects the current model again by name.
    void refreshAllAvailableModels();
    // The start-up choice: the stored selection, else the machine's default, else the first model. Stores
    // and announces nothing.
    void loadCurrentTranscriptionModel();
    // Makes `model` current, stores its name under "SelectedTranscriptionModel" and posts didChangeModel.
    void setDefaultTranscriptionModel(const TranscriptionModel& model);

    static QString defaultModelsDirectory() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/com.quelvox.app/WhisperModels");
    }

Q_SIGNALS:
    void recordingStateChanged();
    void isMiniRecorderVisibleChanged();
    void availableModelsChanged();
    void allAvailableModelsChanged();
    void currentTranscriptionModelChanged();
    void isModelLoadedChanged();

protected:
    void setRecordingState(RecordingState state);

private:
    ModelContext& m_modelContext;
    RecordingState m_recordingState = RecordingState::idle;
    bool m_isMiniRecorderVisible = false;

    const QString m_modelsDirectory = [] {
        const QString folder = defaultModelsDirectory();
        QDir().mkpath(folder);
        return folder;
    }();
    QList<WhisperModel> m_availableModels;
    QList<TranscriptionModel> m_allAvailableModels;
    std::optional<TranscriptionModel> m_currentTranscriptionModel;
    bool m_isModelLoaded = false;
    std::optional<WhisperModel> m_loadedLocalModel;
};
