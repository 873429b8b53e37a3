#include "ModelShots.h"

#include "ShotEnvironment.h"
#include "controller/TranscriptionState.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ModelManagementView.h"

#include <QDir>
#include <QFile>

namespace {

// A 16 GB laptop, as the page judges memory (installed, not what the kernel keeps for itself).
SystemCapabilities shotMachine() {
    SystemCapabilities machine;
    machine.chipName = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    machine.totalRAMGB = SystemCapabilities::installedGiB(15.3);
    machine.cpuCoreCount = 16;
    return machine;
}

void writeFile(const QString& path, qint64 size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("ggml");
        file.resize(size);  // sparse: the size is what the page reads
    }
}

ModelManagementView::Options shotOptions() {
    ModelManagementView::Options options;
    options.systemSpeechInstalled = [] { return true; };
    options.systemSpeechLocales = [] { return QStringList{QStringLiteral("en-US")}; };
    options.system = shotMachine();
    return options;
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
    QDir().mkpath(state.modelsDirectory());
    // Whisper Large was in use when the guard switched away from it, so it is on disk as well.
    for (const QString& name : {QStringLiteral("ggml-large-v3-turbo-q5_0"), QStringLiteral("ggml-large-v3")}) {
        QFile file(QDir(state.modelsDirectory()).filePath(name + QStringLiteral(".bin")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("ggml");
        }
    }
    state.loadAvailableModels();
    state.refreshAllAvailableModels();
    // After the guard switched from Whisper Large to System Speech: the notice, System Speech in use,
    // Whisper Lite and Whisper Large on disk and Whisper Fast on its way.
    if (const std::optional<TranscriptionModel> model = catalogueModel(QStringLiteral("apple-speech"))) {
        state.setDefaultTranscriptionModel(*model);
    }
    UserDefaults& defaults = env.defaults();
    defaults.setString(PerformanceGuardKeys::previousModelName, QStringLiteral("ggml-large-v3"));
    defaults.setDouble(PerformanceGuardKeys::switchElapsedSeconds, 11.6);
    defaults.setDate(PerformanceGuardKeys::switchDate, env.clock().wallNow().addSecs(-3600));
    env.publishDownloadProgress(QStringLiteral("ggml-large-v3-turbo_main"), 0.42);

    return new ModelManagementView(env.view(), shotOptions());
}

QWidget* withoutSystemSpeech(ShotEnvironment& env) {
    ModelManagementView::Options options = shotOptions();
    options.systemSpeechInstalled = [] { return false; };
    options.systemSpeechLocales = [] { return QStringList(); };
    return new ModelManagementView(env.view(), options);
}

QWidget* needingAttention(ShotEnvironment& env) {
    TranscriptionState& state = env.transcriptionState();
    // Whisper Lite chosen, its file not there; Whisper Fast cut off offline with 620 MB kept.
    QDir().mkpath(state.modelsDirectory());
    const QString fast = QStringLiteral("ggml-large-v3-turbo");
    writeFile(QDir(state.modelsDirectory()).filePath(fast + QStringLiteral(".bin.part")), 620'000'000);
    state.loadAvailableModels();
    state.refreshAllAvailableModels();
    if (const std::optional<TranscriptionModel> lite = catalogueModel(QStringLiteral("ggml-large-v3-turbo-q5_0"))) {
        state.setDefaultTranscriptionModel(*lite);
    }
    if (const std::optional<TranscriptionModel> model = catalogueModel(fast)) {
        env.failDownload(*model->asLocalModel(), ModelDownloadFailure::connectionLost);
    }
    ModelManagementView::Options options = shotOptions();
    // The picker hands over a file that is no model: the page says why under its button.
    const QString picked = QDir(env.folder()).filePath(QStringLiteral("whisper-small.gguf"));
    writeFile(picked, 4096);
    options.chooseImportFile = [picked](QWidget*) { return ModelActions::ImportResult{{picked}, std::nullopt}; };
    auto* page = new ModelManagementView(env.view(), options);
    page->importButton()->click();
    return page;
}

QWidget* withImportedModel(ShotEnvironment& env) {
    TranscriptionState& state = env.transcriptionState();
    QDir().mkpath(state.modelsDirectory());
    writeFile(QDir(state.modelsDirectory()).filePath(QStringLiteral("whisper-medium-dutch.bin")), 1'500'000'000);
    writeFile(QDir(state.modelsDirectory()).filePath(QStringLiteral("ggml-large-v3-turbo-q5_0.bin")), 547'000'000);
    state.loadAvailableModels();
    state.refreshAllAvailableModels();
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        if (model.name() == QStringLiteral("whisper-medium-dutch")) {
            state.setDefaultTranscriptionModel(model);
        }
    }
    // A Dutch model is imported to dictate in Dutch: the picker says so.
    env.defaults().setString(ModelManagementView::selectedLanguageKey, QStringLiteral("nl"));
    return new ModelManagementView(env.view(), shotOptions());
}

}  // namespace ModelShots
