#pragma once

#include "platform/desktop/PermissionChecks.h"
#include "ui/settings/InsetPanel.h"
#include "ui/settings/PermissionAdvice.h"
#include "ui/settings/PermissionType.h"
#include "ui/settings/SettingsCard.h"

class NumberedSteps;
class QPushButton;
class QVBoxLayout;
class SymbolView;
class TextLabel;

// One permission on the Permissions tab: whether Quelvox has it, what it is for, and, while it is missing,
// why, with the steps that address that cause and the button that can do something about it here (none
// where nothing here can). A granted card offers nothing to press: Linux keeps no per-app grant to revoke,
// and the restart that checks both afresh is the Troubleshooting section's, once for the tab.
class PermissionCard : public SettingsCard {
    Q_OBJECT

public:
    explicit PermissionCard(PermissionType type, QWidget* parent = nullptr);

    PermissionType type() const { return m_type; }
    QString title() const;
    bool isGranted() const { return m_check.isGranted(); }
    const PermissionChecks::Check& check() const { return m_check; }
    void setCheck(const PermissionChecks::Check& check);
    // Whether a sound settings program is there to open: the microphone card's button and steps follow it.
    void setCanOpenSoundSettings(bool can);
    // Granted, Access Required, Not Available or Limited, as the status says.
    PermissionAdvice::Standing standing() const { return m_advice.standing; }
    // What the button does, none while it is hidden.
    PermissionAdvice::Action action() const { return m_advice.action; }

    TextLabel* statusText() const { return m_status; }
    // What the permission is for; it calls accessibility required only where the desktop can grant it.
    TextLabel* descriptionText() const { return m_description; }
    // Why it is missing, one sentence a reason; hidden while granted.
    TextLabel* reasonsText() const { return m_reasons; }
    // The steps to get it; hidden while granted.
    QWidget* stepsBox() const { return m_stepsBox; }
    NumberedSteps* steps() const { return m_steps; }
    // Whether a step holds a command to type: the card then needs the width of that command's line.
    bool showsCommand() const;
    // "Open Sound Settings", "Turn On Accessibility" or "Allow Typing"; hidden while granted, and where
    // nothing here addresses the cause. It is the card's one fix, so it is drawn as the one to press.
    QPushButton* button() const { return m_button; }
    // What became of the button's last try, when it could not do what it says; empty hides it.
    void setNote(const QString& note);
    TextLabel* noteText() const { return m_note; }

Q_SIGNALS:
    // The button was clicked.
    void requested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showCheck();

    PermissionType m_type;
    PermissionChecks::Check m_check;
    PermissionAdvice::Advice m_advice;
    bool m_canOpenSoundSettings = true;
    SymbolView* m_symbol;
    TextLabel* m_status;
    TextLabel* m_description = nullptr;
    TextLabel* m_reasons;
    InsetPanel* m_stepsBox;
    QVBoxLayout* m_stepsColumn;
    NumberedSteps* m_steps;
    QPushButton* m_button;
    TextLabel* m_note;
};
