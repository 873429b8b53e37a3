#pragma once

#include "hotkeys/HotkeyOption.h"
#include "ui/onboarding/StepPage.h"

#include <QList>

class KeyRoutePanel;
class Keycap;
class QComboBox;
class ScaleFadeTransition;
class ShortcutRecorder;

// Step 3: the recording key. A choice is stored at once through the hotkey manager (and works at once);
// "Custom" shows the recorder of the custom dictation shortcut, which grows in from nearly its size as it
// fades in (and goes the same way) while the wizard can be seen and the desktop wants animations. A stored
// key the menu does not offer (Left Alt, Right Alt + Right Shift, none) shows on the keycap and as the
// closed menu's text, without a row of its own: choosing any row replaces it.
class RecordingKeyStep : public StepPage {
    Q_OBJECT

public:
    static inline const QString holdBody = QStringLiteral(
        "Like a walkie-talkie: hold this key and talk.<br>Let go when you’re finished, and what you "
        "said gets typed out for you.");
    // Where a press of the desktop's shortcut starts a dictation and the next one stops it, nothing is held.
    static inline const QString toggleBody = QStringLiteral(
        "Press your shortcut once and talk.<br>Press it again when you’re finished, and what you said "
        "gets typed out for you.");
    // Where the user binds the desktop's shortcut themselves: none exists until they have.
    static inline const QString bindFirstBody = QStringLiteral(
        "Once your desktop runs the command below from a shortcut,<br>press that shortcut once and talk.<br>"
        "Press it again when you’re finished, and what you said gets typed out for you.");
    // The custom choice holds the user on this step until a shortcut is recorded: the line says so.
    static inline const QString changeLaterText = QStringLiteral("You can change this anytime in Settings.");
    static inline const QString recordFirstText = QStringLiteral("Record a shortcut to continue.");
    // The custom shortcut's field while it captures, beside its label "Press your shortcut:".
    static inline const QString listeningText = QStringLiteral("Listening…");
    // The keycap of the custom choice until its shortcut is recorded.
    static inline const QString unrecordedKeycapText = QStringLiteral("…");
    // Where the desktop holds the key, Settings alone does not change it: the line says where it does (the
    // panel's note says it where the desktop binds the key through its shortcuts).
    static inline const QString changeInLinesText =
        QStringLiteral("To change the key later, change it in these lines in your config.");
    // A combination kept down: the custom shortcut, or one the desktop bound where a quick tap does not
    // start a dictation.
    static inline const QString shortcutBody = QStringLiteral(
        "Press your shortcut and keep it down while you talk.<br>Let go when you’re finished, and what you "
        "said gets typed out for you.");

    // The keys offered, in this order.
    static const QList<HotkeyOption>& offeredKeys();

    explicit RecordingKeyStep(OnboardingModel& model, QWidget* parent = nullptr);

    Keycap* keycap() const { return m_keycap; }
    QComboBox* picker() const { return m_picker; }
    // Present only while the key is custom, with its label in the row that comes and goes.
    ShortcutRecorder* recorder() const { return m_recorder; }
    QWidget* recorderRow() const { return m_recorderRow; }
    // Null where no hotkey manager runs.
    ScaleFadeTransition* recorderTransition() const { return m_recorderTransition; }
    KeyRoutePanel* routePanel() const { return m_routePanel; }
    bool isMoving() const override;

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    HotkeyOption currentOption() const;
    void fillPicker(HotkeyOption current);
    // The closed menu names a key it does not offer in its ordinary text colour, not a placeholder's
    // faint one: it is the key in use.
    void applyPickerColours();

    Keycap* m_keycap;
    QWidget* m_form;
    QComboBox* m_picker;
    QWidget* m_action;
    QWidget* m_recorderRow = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    ScaleFadeTransition* m_recorderTransition = nullptr;
    KeyRoutePanel* m_routePanel;
    TextLabel* m_changeLater;
};
