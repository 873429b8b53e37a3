#pragma once

#include "platform/base/Clock.h"
#include "ui/history/LoadedRecording.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AudioWaveformCanvas;
class QLabel;
class QToolButton;

// The playback widget of one recording: its waveform, which a click or a drag seeks in, a play/pause
// button and the elapsed and total time. Coming on screen, it reads the file off the main thread for the
// waveform and opens a player that reads it as it plays; leaving the screen, it stops the sound and lets
// both go (a waveform still being read is given up). While playing (and only then) it reads the player's position every
// 50 ms on the clock.
class AudioPlayerView : public QWidget {
    Q_OBJECT

public:
    // Runs on a worker thread; `stillWanted` turns false once the widget no longer waits for the result.
    using Loader = std::function<LoadedRecording(const QString& path, const std::function<bool()>& stillWanted)>;

    static constexpr int kBarCount = 150;
    // Pressing play this close to the end starts over.
    static constexpr double kRestartWithinSeconds = 0.1;
    static constexpr Clock::Duration kPollInterval = std::chrono::milliseconds(50);

    // `loader` runs on a worker thread; by default it decodes the file and opens a PulseAudio player.
    AudioPlayerView(const QString& audioPath, Clock& clock, Loader loader = {}, QWidget* parent = nullptr);
    ~AudioPlayerView() override;

    const QString& audioPath() const { return m_audioPath; }
    bool hasPlayer() const { return m_player != nullptr; }
    // The file was read and could not be decoded: the widget says so in place of a waveform and a play
    // button that would do nothing.
    bool isUnreadable() const { return m_unreadable; }
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isDragging() const { return m_isDragging; }
    // currentTime / duration, or 0 without a length.
    double progress() const;
    bool isPolling() const;

    void togglePlayback();
    void seek(double fraction);
    void endSeek();

    AudioWaveformCanvas* canvas() const { return m_canvas; }
    QToolButton* playButton() const { return m_playButton; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* unreadableNote() const { return m_unreadableNote; }

Q_SIGNALS:
    // The recording was decoded (the player and the waveform are in place), or could not be.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void load();
    void adopt(LoadedRecording recording);
    void release();
    void startPolling();
    void stopPolling();
    void poll();
    void refresh();

    QString m_audioPath;
    Clock& m_clock;
    Loader m_loader;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_isDragging = false;
    bool m_unreadable = false;
    ScheduledCall m_poll;
    // Changes whenever the widget leaves the screen, so a decode that finishes afterwards is dropped.
    std::shared_ptr<int> m_loadGeneration;

    AudioWaveformCanvas* m_canvas;
    QToolButton* m_playButton;
    QLabel* m_elapsed;
    QLabel* m_total;
    QWidget* m_controls;
    QLabel* m_unreadableNote;
};
