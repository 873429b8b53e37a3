#include "ui/onboarding/CapsuleActionButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr double kFillOpacity = 0.12;
constexpr double kEdgeOpacity = 0.3;
constexpr double kPressedFill = 0.22;
}  // namespace

CapsuleActionButton::CapsuleActionButton(const QString& symbol, const QString& text, QWidget* parent)
    : CapsuleActionButton(symbol, text, Look{}, parent) {}

CapsuleActionButton::CapsuleActionButton(const QString& symbol, const QString& text, const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look) {
    setText(text);
    setFont(TextStyles::font(TextStyle::body, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleActionButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {m_look.padX * 2 + m_look.symbolPixels + m_look.spacing + metrics.horizontalAdvance(text()),
            m_look.padY * 2 + std::max(m_look.symbolPixels, metrics.height())};
}

void CapsuleActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue = QVColors::hue(QVColors::Hue::blue, palette());
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(QVColors::withAlpha(blue, isDown() ? kPressedFill : kFillOpacity));
    painter.setPen(QPen(QVColors::withAlpha(blue, hasFocus() ? 1.0 : kEdgeOpacity), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const int symbol = m_look.symbolPixels;
    Symbol::paint(painter, m_symbol, QRectF(m_look.padX, (height() - symbol) / 2.0, symbol, symbol), blue);
    painter.setPen(blue);
    painter.drawText(QRectF(m_look.padX + symbol + m_look.spacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
