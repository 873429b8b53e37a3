#pragma once

#include "recognition/BundleResources.h"
#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

class LocalTranscriptionService;

// Runs one transcription of a short clip through a freshly downloaded model, so that the first dictation
// with it does not pay for loading it. Main thread only.
class WhisperModelWarmupCoordinator : public QObject {
    Q_OBJECT

public:
    // The process's coordinator, made on first use.
    static WhisperModelWarmupCoordinator& shared();

    explicit WhisperModelWarmupCoordinator(BundleResources resources = BundleResources::application(),
                                           QObject* parent = nullptr);

    // Names whose warm-up is scheduled or running.
    const QSet<QString>& warmingModels() const { return m_warmingModels; }

    // Returns at once. Quantised models ("q5"/"q8" in the name) are skipped: they load fast enough as they
    // are. A model already warming is not scheduled twice. `service` must outlive the warm-up.
    void scheduleWarmup(const LocalModel& model, LocalTranscriptionService& service);
    // The warm-up itself; failures end in a log line.
    QCoro::Task<> performWarmup(LocalModel model, LocalTranscriptionService& service);

Q_SIGNALS:
    void warmingModelsChanged();

private:
    BundleResources m_resources;
    QSet<QString> m_warmingModels;
};
