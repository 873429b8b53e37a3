#include "ui/settings/AudioPaneServices.h"

#include "audio/AudioDeviceManager.h"
#include "audio/MediaController.h"
#include "audio/PlaybackController.h"
#include "audio/SoundManager.h"
#include "audio/ToastPresenter.h"
#include "platform/desktop/Permissions.h"
#include "ui/common/FileDialogFolder.h"

#include <QFileDialog>

namespace {

QStringList chooseWithDialog(QWidget* parent) {
    using Purpose = FileDialogFolder::Purpose;
    // The types the sound reader decodes; a file of another type is refused with its note on import.
    const QStringList files = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Import Custom Sound"), FileDialogFolder::startFor(Purpose::soundImport),
        QStringLiteral("Audio files (*.aiff *.aif *.wav *.mp3 *.flac *.ogg *.oga *.opus *.au *.snd *.caf);;"
                       "All files (*)"));
    FileDialogFolder::remember(Purpose::soundImport, files.value(0));
    return files;
}

}  // namespace

AudioPaneServices& AudioPaneServices::standard() {
    static AudioPaneServices services{
        .devices = AudioDeviceManager::shared(),
        .sounds = SoundManager::shared(),
        .media = MediaController::shared(),
        .playback = PlaybackController::shared(),
        .toasts = ToastPresenter::shared(),
        .chooseSoundFiles = chooseWithDialog,
        .hasSoundSettings = [] { return Permissions::hasSoundSettings(); },
        .openSoundSettings = [] { Permissions::openSoundSettings(); },
    };
    return services;
}
