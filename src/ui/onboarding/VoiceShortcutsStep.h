#pragma once

#include "ui/onboarding/StepPage.h"

#include <array>

class QLineEdit;
class SuccessBadge;

// Step 7: three ready-made voice shortcuts. What the user types for a trigger becomes its rule when the
// step is left; leaving again updates that rule.
class VoiceShortcutsStep : public StepPage {
    Q_OBJECT

public:
    static inline const std::array<QString, 3> placeholders = {
        QStringLiteral("you@example.com"),
        QStringLiteral("(555) 123-4567"),
        QStringLiteral("123 Main St, City, State ZIP"),
    };

    explicit VoiceShortcutsStep(OnboardingModel& model, QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return m_fields.at(static_cast<size_t>(index)); }
    SuccessBadge* badge() const { return m_badge; }
    TextLabel* errorLabel() const { return m_error; }

protected:
    void refresh() override;

private:
    std::array<QLineEdit*, 3> m_fields{};
    SuccessBadge* m_badge;
    TextLabel* m_error;
};
