#include "ui/onboarding/OnboardingColors.h"

#include "ui/common/Appearance.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QObject>
#include <QWidget>

#include <algorithm>

namespace {

// Watches one widget's palette; a child of it, so it goes with it.
class PaletteFollower final : public QObject {
public:
    PaletteFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply)) {
        widget->installEventFilter(this);
        m_apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Setting a label's colour sets its palette, which comes back here: once is enough.
        if (!m_applying && Appearance::isPaletteChange(event)) {
            m_applying = true;
            m_apply();
            m_applying = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
    bool m_applying = false;
};

// Where the two orbs behind the pages overlap, at their middles.
constexpr double kThickestOrb = 0.13;

// The palette a widget's colours are worked out from: its parent's, as a label's own palette carries the
// colour set on it.
QPalette inheritedPalette(const QWidget* widget) {
    return widget->parentWidget() != nullptr ? widget->parentWidget()->palette() : widget->palette();
}

}  // namespace

namespace OnboardingColors {

QColor text(OnboardingModel::StepHue hue, const QPalette& palette) {
    switch (hue) {
    case OnboardingModel::StepHue::blue:
        return QVColors::hue(QVColors::Hue::blue, palette);
    case OnboardingModel::StepHue::orange:
        return QVColors::hue(QVColors::Hue::orange, palette);
    case OnboardingModel::StepHue::green:
        return QVColors::hue(QVColors::Hue::green, palette);
    case OnboardingModel::StepHue::accent:
        break;
    }
    return QVColors::accentForeground(palette);
}

QColor fill(OnboardingModel::StepHue hue, const QPalette& palette) {
    switch (hue) {
    case OnboardingModel::StepHue::blue:
        return QVColors::solid(QVColors::Hue::blue);
    case OnboardingModel::StepHue::orange:
        return QVColors::solid(QVColors::Hue::orange);
    case OnboardingModel::StepHue::green:
        return QVColors::solid(QVColors::Hue::green);
    case OnboardingModel::StepHue::accent:
        break;
    }
    return QVColors::accent(palette);
}

QColor readableOn(const QColor& ink, const QList<QColor>& surfaces, const QPalette& palette, double ratio) {
    return QVColors::deepened(ink, surfaces, palette.color(QPalette::WindowText), ratio);
}

QList<QColor> pageSurfaces(const QPalette& palette, const QColor& stepColour) {
    const QColor window = palette.color(QPalette::Window);
    return {window, QVColors::over(QVColors::withAlpha(stepColour, kThickestOrb), window)};
}

void followPalette(QWidget* widget, std::function<void()> apply) {
    new PaletteFollower(widget, std::move(apply));
}

void tint(TextLabel* label, QVColors::Hue hue) {
    followPalette(label, [label, hue] {
        const QColor shade = QVColors::hue(hue, inheritedPalette(label));
        if (label->textColour() != shade) {
            label->setColour(shade);
        }
    });
}

void tint(SymbolView* symbol, QVColors::Hue hue) {
    followPalette(symbol, [symbol, hue] { symbol->setColour(QVColors::hue(hue, inheritedPalette(symbol))); });
}

}  // namespace OnboardingColors
