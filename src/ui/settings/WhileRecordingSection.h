#pragma once

#include "ui/settings/SettingsSection.h"

class MediaController;
class PlaybackController;
class QSlider;
class SettingsToggleRow;
class TextLabel;

// What a dictation does to other sound: mute the output, pause playing media, and how long after the
// recording both come back (shown while either is on).
class WhileRecordingSection : public SettingsSection {
    Q_OBJECT

public:
    // The delay moves in quarter seconds up to 3 s.
    static constexpr int kDelayStepsPerSecond = 4;
    static constexpr int kDelaySteps = 12;

    WhileRecordingSection(MediaController& media, PlaybackController& playback, QWidget* parent = nullptr);

    SettingsToggleRow* muteRow() const { return m_mute; }
    SettingsToggleRow* pauseRow() const { return m_pause; }
    QWidget* delayBlock() const { return m_delayBlock; }
    QSlider* delaySlider() const { return m_delaySlider; }
    TextLabel* delayText() const { return m_delayText; }

private:
    void showDelay();

    MediaController& m_media;
    PlaybackController& m_playback;
    SettingsToggleRow* m_mute;
    SettingsToggleRow* m_pause;
    QWidget* m_delayBlock;
    QSlider* m_delaySlider;
    TextLabel* m_delayText;
};
