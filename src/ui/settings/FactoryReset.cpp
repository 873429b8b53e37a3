#include "ui/settings/FactoryReset.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"

#include <QDir>
#include <QFileInfo>

QUELVOX_LOGGING_CATEGORY(lcFactoryReset, "FactoryReset")

namespace {
const QString kOwnFolderName = QStringLiteral("com.quelvox.app");
}  // namespace

bool FactoryReset::isOwnDataFolder(const QString& folder) {
    const QFileInfo info(QDir::cleanPath(folder));
    return info.isAbsolute() && info.fileName() == kOwnFolderName;
}

QCoro::Task<Result<void, AppRelauncher::Error>> FactoryReset::perform(Services services) {
    qCInfo(lcFactoryReset) << "erasing all settings and data";
    TranscriptionState& state = services.transcriptionState;
    if (state.recordingState() != RecordingState::idle) {
        co_await state.cancelRecording();
    }
    Recorder& recorder = state.recorder();
    recorder.exitStandby();
    co_await recorder.drainSetupQueue();
    state.modelContext().store().close();

    if (services.resetStatistics) {
        services.resetStatistics();
    }
    if (!services.defaults.removePersistentDomain()) {
        qCWarning(lcFactoryReset) << "the settings file could not be deleted";
    }
    if (isOwnDataFolder(services.dataFolder)) {
        if (!QDir(services.dataFolder).removeRecursively()) {
            qCWarning(lcFactoryReset) << "some of" << services.dataFolder << "could not be removed";
        }
    } else {
        qCWarning(lcFactoryReset) << "not removing" << services.dataFolder << "- it is not the app's own folder";
    }
    co_return services.relauncher.relaunch();
}
