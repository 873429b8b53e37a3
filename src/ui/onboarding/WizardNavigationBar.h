#pragma once

#include <QWidget>

class OnboardingModel;
class PlainTextButton;
class QAbstractButton;
class QHBoxLayout;
class QShortcut;

// The wizard's bottom row: Back (from step 1 on, also Escape), and Continue in the step's colour (also
// Return; faint and inert while the step's gate is closed), which becomes Get Started on the last step.
// Between them, after Back, room for one more thing of the wizard's (the model's download).
class WizardNavigationBar : public QWidget {
    Q_OBJECT

public:
    explicit WizardNavigationBar(OnboardingModel& model, QWidget* parent = nullptr);

    PlainTextButton* backButton() const { return m_back; }
    QAbstractButton* continueButton() const { return m_continue; }
    QAbstractButton* getStartedButton() const { return m_getStarted; }
    // Placed after Back (at the row's start where Back is absent), centred in the row's height.
    void setAccessory(QWidget* accessory);

protected:
    // Escape that nothing in the wizard took for itself goes back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    OnboardingModel& m_model;
    QHBoxLayout* m_row;
    PlainTextButton* m_back;
    QAbstractButton* m_continue;
    QAbstractButton* m_getStarted;
};
