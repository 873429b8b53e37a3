#pragma once

#include <QStringList>

#include <functional>

class AudioDeviceManager;
class MediaController;
class PlaybackController;
class QWidget;
class SoundManager;
class ToastPresenter;

// What the Sound & Mic tab shows and changes: the shared audio objects, and the two places it reaches
// outside the program (the file chooser and the desktop's sound settings), which tests replace.
struct AudioPaneServices {
    AudioDeviceManager& devices;
    SoundManager& sounds;
    MediaController& media;
    PlaybackController& playback;
    ToastPresenter& toasts;
    // The sound files the user picked to import, in the order given; empty when cancelled.
    std::function<QStringList(QWidget* parent)> chooseSoundFiles;
    // Whether a sound settings program is installed, and opening it on its input page.
    std::function<bool()> hasSoundSettings;
    std::function<void()> openSoundSettings;

    // The process's own objects, a file dialog and the desktop's sound settings.
    static AudioPaneServices& standard();
};
