#pragma once

#include "ui/common/QVColors.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;
class SymbolView;
class TextLabel;

// The wizard's colours of a step hue: a shade that reads as text and symbols on the window, and a deep
// one that carries white text (the Continue capsule, a ticked tile).
//
// A colour worked out from the palette once, when a widget is built, keeps its shade when the appearance
// is switched while the wizard is open: a dark red on a dark window. What the wizard tints with a hue it
// tints through tint() or followPalette(), which work the colour out again at every switch.
namespace OnboardingColors {

QColor text(OnboardingModel::StepHue hue, const QPalette& palette);
QColor fill(OnboardingModel::StepHue hue, const QPalette& palette);

// `ink` moved toward the window's text colour (deeper on a light window, brighter on a dark one) as little
// as it takes to read at `ratio`:1 on each of `surfaces`: a hue's word on a pale plate of the same hue, which
// the plate itself dims.
QColor readableOn(const QColor& ink, const QList<QColor>& surfaces, const QPalette& palette,
                  double ratio = QVColors::kTextContrast);
// What lies under the wizard's pages: the window, and the window under the step's soft orbs where they
// are thickest.
QList<QColor> pageSurfaces(const QPalette& palette, const QColor& stepColour);

// Runs `apply` now and again whenever `widget`'s palette changes (its own, or the application's when the
// appearance is switched), for as long as `widget` lives.
void followPalette(QWidget* widget, std::function<void()> apply);
// `label` or `symbol` in `hue`'s text shade of the appearance shown, now and after every switch.
void tint(TextLabel* label, QVColors::Hue hue);
void tint(SymbolView* symbol, QVColors::Hue hue);

}  // namespace OnboardingColors
