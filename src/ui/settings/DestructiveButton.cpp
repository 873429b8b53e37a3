#include "ui/settings/DestructiveButton.h"

#include "ui/common/ActionText.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 5.0;
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 4;
// The palette's red darkened until white text on it reads at 4.5:1 in both appearances.
constexpr int kDarkerFactor = 125;
}  // namespace

DestructiveButton::DestructiveButton(const QString& text, QWidget* parent)
    : QPushButton(ActionText::literal(text), parent) {
    TextStyles::apply(this, TextStyle::callout);
    setCursor(Qt::PointingHandCursor);
}

QColor DestructiveButton::fill(const QPalette& palette) {
    return QVColors::hue(QVColors::Hue::red, palette).darker(kDarkerFactor);
}

QSize DestructiveButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding, metrics.height() + 2 * kVerticalPadding};
}

void DestructiveButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = fill(palette());
    if (isDown()) {
        colour = colour.darker(115);
    }
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(palette()), 0.7), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}
