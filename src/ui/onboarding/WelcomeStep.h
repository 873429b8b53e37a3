#pragma once

#include "ui/onboarding/StepPage.h"

class DemoLoop;

// Step 0: the name, the tagline, the drawn demo and three promises (private, instant, offline).
class WelcomeStep : public StepPage {
    Q_OBJECT

public:
    explicit WelcomeStep(OnboardingModel& model, QWidget* parent = nullptr);

    DemoLoop* demo() const { return m_demo; }

private:
    DemoLoop* m_demo;
};
