#pragma once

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
    // The problems in the order shown; "Still stuck?" names `supportEmail` when there is one.
    static QList<Problem> problems(const QString& supportEmail);

    explicit TroubleshootingSection(const QString& supportEmail, QWidget* parent = nullptr);

    QPushButton* restartButton() const { return m_restart; }
    QPushButton* rerunButton() const { return m_rerun; }

Q_SIGNALS:
    void restartRequested();
    void rerunRequested();

private:
    QPushButton* m_restart;
    QPushButton* m_rerun;
};
