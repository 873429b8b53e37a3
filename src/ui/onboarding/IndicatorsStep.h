#pragma once

#include "ui/onboarding/StepPage.h"

class IndicatorCard;

// Step 4: which indicators show a dictation. The switches mirror the controller's three flags, read each
// time the step is shown and written at each change; Continue needs at least one on.
class IndicatorsStep : public StepPage {
    Q_OBJECT

public:
    explicit IndicatorsStep(OnboardingModel& model, QWidget* parent = nullptr);

    IndicatorCard* floatingCard() const { return m_floating; }
    IndicatorCard* trayCard() const { return m_tray; }
    IndicatorCard* stripCard() const { return m_strip; }

protected:
    void refresh() override;

private:
    IndicatorCard* m_floating;
    IndicatorCard* m_tray;
    IndicatorCard* m_strip;
};
