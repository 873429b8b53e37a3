#include "ui/onboarding/FeaturePill.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kSymbol = 12;
constexpr int kTextPixels = 13;
constexpr int kSpacing = 6;
constexpr int kPadX = 14;
constexpr int kPadY = 8;
constexpr double kFill = 0.08;
constexpr double kEdge = 0.15;
}  // namespace

FeaturePill::FeaturePill(const QString& symbol, const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text), m_colour(colour) {
    setFont(TextStyles::systemFont(kTextPixels, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize FeaturePill::sizeHint() const {
    const QFontMetrics metrics(font());
    return {kPadX * 2 + kSymbol + kSpacing + metrics.horizontalAdvance(m_text),
            kPadY * 2 + std::max(kSymbol, metrics.height())};
}

void FeaturePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(QVColors::withAlpha(m_colour, kFill));
    painter.setPen(QPen(QVColors::withAlpha(m_colour, kEdge), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    Symbol::paint(painter, m_symbol, QRectF(kPadX, (height() - kSymbol) / 2.0, kSymbol, kSymbol), m_colour);
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, palette()));
    painter.drawText(QRectF(kPadX + kSymbol + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
