#pragma once

#include <QKeySequence>
#include <QWidget>

#include <optional>

class GlobalShortcuts;
class QKeyEvent;
class QKeySequenceEdit;
class QLabel;
class QToolButton;
class TextLabel;

// Records the global shortcut of one name ("pasteLastTranscription"): a click on the button that shows it
// (or Space or Return while it has the focus) starts the capture and the next key combination with Ctrl, Alt or Super
// (or a function key alone) becomes the shortcut; Escape cancels, Backspace or Delete, or the clear button, removes it.
// While it captures, the global shortcuts are released, so a combination that is already someone's shortcut reaches the
// field instead of starting its action. A combination another application holds is refused: the old shortcut stays and
// the control says "In use by another application", as it does whenever the stored shortcut cannot be taken.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    static inline const QString inUseText = QStringLiteral("In use by another application");

    // `label` goes before the field ("Shortcut:"); none when empty.
    ShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name, const QString& label = {},
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    QString name() const { return m_name; }
    std::optional<QKeySequence> shortcut() const;
    bool isRecording() const { return m_recording; }
    // What the field shows: the shortcut in the desktop's words ("Ctrl+Alt+K", "Super+H"), or empty.
    QString displayedText() const;
    // What the button's face reads: the shortcut, else "Record Shortcut", or "Press keys…" while it captures.
    QString faceText() const;
    // "In use by another application", or empty.
    QString statusText() const;

    // What the face reads while it captures, in place of "Press keys…": where a label beside it already
    // asks for the keys, the face says only that it listens.
    void setRecordingPrompt(const QString& prompt);

    // Starts the capture, as a click on the field does.
    void startRecording();
    QWidget* field() const;
    QToolButton* clearButton() const { return m_clear; }

    // How a shortcut reads to the user: Qt's words with Meta named Super, the key this desktop calls it.
    static QString displayText(const QKeySequence& sequence);

Q_SIGNALS:
    void recordingChanged(bool recording);
    void shortcutChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void applyColours();
    void take(QKeyCombination combination);
    void stopRecording();
    void showStored();
    void setStatus(const QString& text);
    void applyPlaceholder();
    void updateRegistrationStatus();

    GlobalShortcuts& m_shortcuts;
    QString m_name;
    QString m_recordingPrompt;
    QKeySequenceEdit* m_field;
    QToolButton* m_clear;
    TextLabel* m_status;
    bool m_recording = false;
    bool m_showing = false;
};
