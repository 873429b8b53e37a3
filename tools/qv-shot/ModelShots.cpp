#include "ModelShots.h"

#include "ShotEnvironment.h"
#include "controller/TranscriptionState.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "ui/models/ModelManagementView.h"

#include <QDir>
#include <QFile>

namespace {

SystemCapabilities shotMachine() {
    SystemCapabilities machine;
    machine.chipName = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    machine.totalRAMGB = 15.3;
    machine.cpuCoreCount = 16;
    return machine;
}

std::optional<TranscriptionModel> catalogueModel(const QString& name) {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == name) {
            return model;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace ModelShots {

QWidget* busyPage(ShotEnvironment& env) {
    TranscriptionState& state = env.transcriptionState();
    const QString lite = QStringLiteral("ggml-large-v3-turbo-q5_0");
    QDir().mkpath(state.modelsDirectory());
    QFile file(QDir(state.modelsDirectory()).filePath(lite + QStringLiteral(".bin")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("ggml");
    }
    file.close();
    state.loadAvailableModels();
    state.refreshAllAvailableModels();
    // After the guard switched from Whisper Large to System Speech: the notice, System Speech in use,
    // Whisper Lite on disk and Whisper Fast on its way.
    if (const std::optional<TranscriptionModel> model = catalogueModel(QStringLiteral("apple-speech"))) {
        state.setDefaultTranscriptionModel(*model);
    }
    UserDefaults& defaults = env.defaults();
    defaults.setString(PerformanceGuardKeys::previousModelName, QStringLiteral("ggml-large-v3"));
    defaults.setDouble(PerformanceGuardKeys::switchElapsedSeconds, 11.6);
    defaults.setDate(PerformanceGuardKeys::switchDate, env.clock().wallNow().addSecs(-3600));
    env.publishDownloadProgress(QStringLiteral("ggml-large-v3-turbo_main"), 0.42);

    ModelManagementView::Options options;
    options.systemSpeechInstalled = [] { return true; };
    options.system = shotMachine();
    return new ModelManagementView(env.view(), options);
}

QWidget* withoutSystemSpeech(ShotEnvironment& env) {
    ModelManagementView::Options options;
    options.systemSpeechInstalled = [] { return false; };
    options.system = shotMachine();
    return new ModelManagementView(env.view(), options);
}

}  // namespace ModelShots
