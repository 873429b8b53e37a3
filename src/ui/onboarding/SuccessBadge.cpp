#include "ui/onboarding/SuccessBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSymbol = 20;
constexpr int kTextPixels = 15;
constexpr int kSpacing = 8;
constexpr int kPadX = 20;
constexpr int kPadY = 12;
constexpr double kFillOpacity = 0.1;
constexpr double kEdgeOpacity = 0.2;
}  // namespace

SuccessBadge::SuccessBadge(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setFont(TextStyles::systemFont(kTextPixels, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize SuccessBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return {kPadX * 2 + kSymbol + kSpacing + metrics.horizontalAdvance(m_text),
            kPadY * 2 + std::max(kSymbol, metrics.height())};
}

void SuccessBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(QVColors::withAlpha(green, kFillOpacity));
    painter.setPen(QPen(QVColors::withAlpha(green, kEdgeOpacity), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QRectF symbol(kPadX, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
    Symbol::paint(painter, QStringLiteral("checkmark.circle.fill"), symbol, green);
    painter.setPen(green);
    painter.drawText(QRectF(symbol.right() + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
