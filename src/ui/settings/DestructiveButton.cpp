#include "ui/settings/DestructiveButton.h"

#include "ui/common/ActionText.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 5.0;
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 4;
}  // namespace

DestructiveButton::DestructiveButton(const QString& text, QWidget* parent)
    : QPushButton(ActionText::literal(text), parent) {
    TextStyles::apply(this, TextStyle::callout);
    setCursor(Qt::PointingHandCursor);
}

QColor DestructiveButton::fill(const QPalette&) {
    // The deep red that carries white text in either appearance; the palette's red for text is bright on
    // a dark window, too bright for white on it.
    return QVColors::solid(QVColors::Hue::red);
}

QSize DestructiveButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The room around the words grows with them (a larger desktop font), so they keep off the edge.
    const int design = TextStyles::designPixels(TextStyle::callout);
    return {metrics.horizontalAdvance(text()) + 2 * ControlMetrics::grown(kHorizontalPadding, font(), design),
            metrics.height() + 2 * ControlMetrics::grown(kVerticalPadding, font(), design)};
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
