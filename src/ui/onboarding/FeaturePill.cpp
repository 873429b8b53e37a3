#include "ui/onboarding/FeaturePill.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kFeaturePillSymbol = 12;
constexpr int kFeaturePillTextPixels = 13;
constexpr int kFeaturePillSpacing = 6;
constexpr int kFeaturePillPadX = 14;
constexpr int kFeaturePillPadY = 8;
constexpr double kFill = 0.08;
constexpr double kEdge = 0.15;
}  // namespace

FeaturePill::FeaturePill(const QString& symbol, const QString& text, OnboardingModel::StepHue hue, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text), m_hue(hue) {
    setFont(TextStyles::systemFont(kFeaturePillTextPixels, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize FeaturePill::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = TextStyles::scaled(kFeaturePillSymbol);
    return {TextStyles::scaled(kFeaturePillPadX) * 2 + symbol + TextStyles::scaled(kFeaturePillSpacing) +
                metrics.horizontalAdvance(m_text),
            TextStyles::scaled(kFeaturePillPadY) * 2 + std::max(symbol, metrics.height())};
}

void FeaturePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor colour = OnboardingColors::text(m_hue, palette());
    painter.setBrush(QVColors::withAlpha(colour, kFill));
    painter.setPen(QPen(QVColors::withAlpha(colour, kEdge), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The margins grow with the words, as the pill does.
    const int symbol = TextStyles::scaled(kFeaturePillSymbol);
    const int padX = TextStyles::scaled(kFeaturePillPadX);
    Symbol::paint(painter, m_symbol, QRectF(padX, (height() - symbol) / 2.0, symbol, symbol), colour);
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, palette()));
    painter.drawText(QRectF(padX + symbol + TextStyles::scaled(kFeaturePillSpacing), 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
