#pragma once

#include "ui/settings/PermissionAdvice.h"
#include "ui/settings/PermissionPaneServices.h"

#include <QStringList>
#include <QWidget>

class QPushButton;

// The end of the Permissions tab: a restart that checks both permissions afresh, the way back into the
// setup wizard, and the usual problems with the steps that solve them.
class TroubleshootingSection : public QWidget {
    Q_OBJECT

public:
    // The cards' states a problem's steps hold in: a problem whose steps point at what a card does not show
    // (Access Granted, a button, a microphone to pick) would contradict the card above it.
    enum class Applies {
        always,
        accessibilityGrantable,  // the accessibility card shows Access Granted or Access Required
        // Access Granted, or Access Required with "Turn On Accessibility": not where the card asks the
        // desktop's leave to type ("Allow Typing"), which turns nothing on
        accessibilitySwitchable,
        accessibilityGranted,
        microphoneGranted,
    };
    struct Problem {
        QString title;
        QStringList steps;
        Applies applies = Applies::always;
    };
    using Standing = PermissionAdvice::Standing;
    using Action = PermissionAdvice::Action;
    static bool applies(Applies applies, Standing microphone, Standing accessibility,
                        Action accessibilityAction = Action::none);
    using SupportContact = PermissionPaneServices::SupportContact;

    // The problems in the order shown; "Still stuck?" ends in where to send the details. Where no sound
    // settings program is there to open, the steps send the user to what they can check without one.
    static QList<Problem> problems(const SupportContact& support, bool canOpenSoundSettings);

    TroubleshootingSection(const SupportContact& support, bool canOpenSoundSettings, QWidget* parent = nullptr);

    // Shows the problems that hold in the states, and with the accessibility button, the cards show.
    void showFor(Standing microphone, Standing accessibility, Action accessibilityAction = Action::none);
    // The titles of the problems shown, in order.
    QStringList shownTitles() const;

    QPushButton* restartButton() const { return m_restart; }
    QPushButton* rerunButton() const { return m_rerun; }

Q_SIGNALS:
    void restartRequested();
    void rerunRequested();

private:
    struct Shown {
        Applies applies;
        QString title;
        QWidget* item;  // with the divider below it, but for the last
    };
    QList<Shown> m_shown;
    QPushButton* m_restart;
    QPushButton* m_rerun;
};
