// The model-library part of the dictation controller: which models exist and which one dictation uses.
#include "controller/TranscriptionState.h"
#include "core/SettingsKeys.h"
#include "core/AppNotifications.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RegularFile.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcModelManagement, "TranscriptionState")

namespace {

const QString kModelFileExtension = QStringLiteral("bin");

}  // namespace

std::function<std::optional<QString>(const QString&)> TranscriptionState::modelFileLookup() {
    return [state = QPointer<TranscriptionState>(this)](const QString& name) -> std::optional<QString> {
        const TranscriptionState* controller = state.data();
        if (!controller) {
            return std::nullopt;
        }
        for (const WhisperModel& file : controller->availableModels()) {
            if (file.name == name) {
                return file.url;
            }
        }
        return std::nullopt;
    };
}

void TranscriptionState::loadAvailableModels() {
    const QDir folder(m_modelsDirectory);
    if (!folder.exists() || !QFileInfo(m_modelsDirectory).isReadable()) {
        qCCritical(lcModelManagement).noquote().nospace()
            << "Error loading available models: the folder " << m_modelsDirectory << " cannot be listed";
        return;
    }
    QList<WhisperModel> models;
    // Hidden entries count too; encoder folders, archives and unfinished downloads have no ".bin" extension.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != kModelFileExtension) {
            continue;
        }
        // Only files are models: a pipe by a model's name would hang the engine that loads it. A link
        // to a model kept elsewhere is a model.
        if (const auto problem = RegularFile::check(entry.absoluteFilePath(), RegularFile::Links::followed);
            problem != RegularFile::Problem::none) {
            qCWarning(lcModelManagement).noquote()
                << "Skipped" << entry.fileName() << "in the models folder -" << RegularFile::describe(problem);
            continue;
        }
        // Filled in where it stays: GCC 12 at -O3 takes the copy or move of a record whose optional
        // encoder path is empty for a read of uninitialised memory.
        models.resize(models.size() + 1);
        WhisperModel& model = models.last();
        model.name = entry.completeBaseName();
        model.url = entry.absoluteFilePath();
    }
    m_availableModels = models;
    Q_EMIT availableModelsChanged();
    refreshPartialDownloads();
}

void TranscriptionState::refreshAllAvailableModels() {
    const std::optional<QString> currentName =
        m_currentTranscriptionModel ? std::optional<QString>(m_currentTranscriptionModel->name()) : std::nullopt;

    QList<TranscriptionModel> models = PredefinedModels::predefinedModels();
    for (const WhisperModel& file : m_availableModels) {
        const bool listed = std::any_of(models.cbegin(), models.cend(),
                                        [&](const TranscriptionModel& model) { return model.name() == file.name; });
        if (!listed) {
            models.append(ImportedLocalModel::forFile(file.name));
        }
    }
    m_allAvailableModels = models;
    Q_EMIT allAvailableModelsChanged();

    if (!currentName) {
        return;
    }
    for (const TranscriptionModel& model : m_allAvailableModels) {
        if (model.name() == *currentName) {
            // Re-selecting makes the current model the list's own instance and re-announces it.
            setDefaultTranscriptionModel(model);
            return;
        }
    }
}

void TranscriptionState::loadCurrentTranscriptionModel() {
    auto first = [this](const QString& name) -> std::optional<TranscriptionModel> {
        for (const TranscriptionModel& model : m_allAvailableModels) {
            if (model.name() == name) {
                return model;
            }
        }
        return std::nullopt;
    };

    std::optional<TranscriptionModel> chosen;
    const QString stored = m_defaults.string(SettingsKeys::selectedTranscriptionModel);
    if (!stored.isEmpty()) {
        chosen = first(stored);
    }
    if (!chosen) {
        chosen = first(PredefinedModels::defaultModelName());
    }
    if (!chosen && !m_allAvailableModels.isEmpty()) {
        chosen = m_allAvailableModels.first();
    }
    m_currentTranscriptionModel = chosen;
    Q_EMIT currentTranscriptionModelChanged();
}

void TranscriptionState::setDefaultTranscriptionModel(const TranscriptionModel& model) {
    m_currentTranscriptionModel = model;
    Q_EMIT currentTranscriptionModelChanged();
    m_defaults.setString(SettingsKeys::selectedTranscriptionModel, model.name());
    if (model.provider() == ModelProvider::nativeApple) {
        m_loadedLocalModel.reset();
        if (!m_isModelLoaded) {
            m_isModelLoaded = true;
            Q_EMIT isModelLoadedChanged();
        }
    }
    qCInfo(lcModelManagement).noquote() << "selected model" << model.name();
    m_notifications.post(AppNotifications::makeDidChangeModel(model.name()));
    // Ready before the next dictation needs it, as the model chosen at start is.
    prepareCurrentModelInBackground();
}
