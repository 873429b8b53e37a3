#pragma once

#include "ui/onboarding/OnboardingModel.h"

#include <QString>
#include <QWidget>

// A small promise on the welcome page: a symbol in its hue and a word, on a faint capsule of the hue. The hue
// takes the shade of the appearance shown, and the symbol grows with the word.
class FeaturePill : public QWidget {
    Q_OBJECT

public:
    FeaturePill(const QString& symbol, const QString& text, OnboardingModel::StepHue hue, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    OnboardingModel::StepHue m_hue;
};
