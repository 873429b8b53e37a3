#pragma once

#include "ui/onboarding/StepPage.h"

class DemoLoop;

// Step 0: the name, the tagline, the drawn demo and three promises (private, instant, offline). They arrive
// in the stages of every page: the name and tagline as a headline, the demo as an explanation, the
// promises as the action area.
class WelcomeStep : public StepPage {
    Q_OBJECT

public:
    explicit WelcomeStep(OnboardingModel& model, QWidget* parent = nullptr);

    DemoLoop* demo() const { return m_demo; }
    QWidget* titleBlock() const { return m_titles; }
    QWidget* pillRow() const { return m_pills; }

protected:
    void refresh() override;

private:
    QWidget* m_titles;
    DemoLoop* m_demo;
    QWidget* m_pills;
};
