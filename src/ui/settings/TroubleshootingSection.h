#pragma once

#include "ui/settings/PermissionPaneServices.h"

#include <QStringList>
#include <QWidget>

class QPushButton;

// The end of the Permissions tab: a restart that checks both permissions afresh, the way back into the
// setup wizard, and the usual problems with the steps that solve them.
class TroubleshootingSection : public QWidget {
    Q_OBJECT

public:
    struct Problem {
        QString title;
        QStringList steps;
    };
    using SupportContact = PermissionPaneServices::SupportContact;

    // The problems in the order shown; "Still stuck?" ends in where to send the details. Where no sound
    // settings program is there to open, the steps send the user to what they can check without one.
    static QList<Problem> problems(const SupportContact& support, bool canOpenSoundSettings);

    TroubleshootingSection(const SupportContact& support, bool canOpenSoundSettings, QWidget* parent = nullptr);

    QPushButton* restartButton() const { return m_restart; }
    QPushButton* rerunButton() const { return m_rerun; }

Q_SIGNALS:
    void restartRequested();
    void rerunRequested();

private:
    QPushButton* m_restart;
    QPushButton* m_rerun;
};
