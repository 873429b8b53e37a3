#pragma once

#include "core/RecordingState.h"
#include "platform/desktop/RunningApplication.h"
#include "ui/main/MenuBarActions.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class LastTranscriptionPreview;
class MenuRow;
class QSlider;
class QToolButton;
class TextLabel;

// The tray popup: the dictation state and model, the newest entry, the everyday actions, the four
// selector menus, the cue volume, and the window, login, feedback, update and quit rows. A frameless
// popup 300 px wide that closes when the user clicks elsewhere; it follows the state while open. While
// open it holds the keyboard, so "Toggle Recorder" and "Paste Last Transcription" close it and hand the
// keyboard back to the program it was opened over before the dictation starts or the paste's keys are
// sent.
class MenuBarView : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;

    explicit MenuBarView(MenuBarActions& actions, QWidget* parent = nullptr);

    // The current model as the status line names it: its display name, and whether a dictation could run
    // on it now (a local model needs its file).
    struct StatusModel {
        QString name;
        bool usable = true;
        // System Speech: what it lacks comes with the distribution's package, it is not downloaded.
        bool installedWithSystem = false;
    };
    // What the sound server offers for recording, as the recording key finds it.
    enum class Microphone { ready, noSoundServer, noMicrophone };
    // "Ready", "Recording…", "Transcribing…", "Loading model…", "Busy", followed by " — " and the model's
    // display name when a model is current. At rest "Ready" only when a dictation could start: "Not
    // downloaded" before a model whose file is missing ("Not installed" for System Speech without its
    // language model), "No model" without one, "No sound server" or "No microphone" when nothing records.
    static QString statusText(RecordingState state, bool isLoadingModel, const std::optional<StatusModel>& model,
                              Microphone microphone = Microphone::ready);
    // Green at rest, orange at rest when a dictation cannot start, red recording, orange transcribing,
    // yellow busy; in the dark appearance their bright shades.
    static QColor statusDotColour(RecordingState state, bool canStart, const QPalette& palette);
    // The volume as shown: the percentage truncated toward zero, then "%".
    static QString volumeText(float volume);

    // Places the popup at `anchor` (the tray icon's geometry; empty: the pointer), opening away from the
    // screen edge it is nearest to, kept wholly on the screen.
    void popUp(const QRect& anchor);
    static QPoint placement(QSize size, const QRect& anchor, const QRect& screen);

    QString currentStatusText() const;
    LastTranscriptionPreview* preview() const { return m_preview; }
    QToolButton* modelButton() const { return m_model; }
    QToolButton* audioInputButton() const { return m_audioInput; }
    QToolButton* soundButton() const { return m_sound; }
    QToolButton* hotkeyButton() const { return m_hotkey; }
    QSlider* volumeSlider() const { return m_volume; }
    // The line under the preview, shown with it.
    QWidget* dividerUnderPreview() const { return m_afterPreview; }
    TextLabel* volumeLabel() const { return m_volumeText; }
    TextLabel* updateLine() const { return m_updateLine; }
    QList<MenuRow*> rows() const;
    // As tall as its wrapped lines take at its fixed width.
    QSize sizeHint() const override;
    // The program the popup was opened over, which a paste from it goes to; none when it was ours.
    const std::optional<RunningApplication>& returnTo() const { return m_returnTo; }

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStatus();
    void refreshMicrophone();
    void refreshSelectors();
    void refreshVolume();
    void refreshUpdateLine();
    // Closes the popup, gives the keyboard back to the program it was opened over, then runs `action`.
    void runOverReturnTo(QAction* action);

    MenuBarActions& m_actions;
    QWidget* m_statusDot;
    TextLabel* m_status;
    LastTranscriptionPreview* m_preview;
    QWidget* m_afterPreview;
    // A little room under the stop and cancel rows, shown with them.
    QWidget* m_recordingEnd;
    QToolButton* m_model;
    QToolButton* m_audioInput;
    QToolButton* m_sound;
    QToolButton* m_hotkey;
    QSlider* m_volume;
    TextLabel* m_volumeText;
    TextLabel* m_updateLine;
    Microphone m_microphone = Microphone::ready;
    std::optional<RunningApplication> m_returnTo;
};
