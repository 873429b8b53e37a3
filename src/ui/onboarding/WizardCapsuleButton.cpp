#include "ui/onboarding/WizardCapsuleButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int kSymbol = 11;
constexpr int kWizardCapsuleButtonSpacing = 6;
constexpr int kPadX = 24;
constexpr int kGradientPadX = 28;
constexpr int kPadY = 10;
constexpr double kDisabledOpacity = 0.3;
constexpr double kShadowOpacity = 0.3;
}  // namespace

WizardCapsuleButton::WizardCapsuleButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_fill(QVColors::accent(palette())) {
    setText(text);
    setFont(TextStyles::font(TextStyle::body, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WizardCapsuleButton::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void WizardCapsuleButton::setGradient(bool gradient) {
    m_gradient = gradient;
    updateGeometry();
    update();
}

QSize WizardCapsuleButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int padX = m_gradient ? kGradientPadX : kPadX;
    // Room below for the soft shadow.
    return {padX * 2 + metrics.horizontalAdvance(text()) + kWizardCapsuleButtonSpacing + TextStyles::scaled(kSymbol),
            kPadY * 2 + metrics.height() + 4};
}

void WizardCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -4);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    if (!isEnabled()) {
        painter.setBrush(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kDisabledOpacity));
        painter.drawRoundedRect(capsule, radius, radius);
    } else {
        const QColor base = m_gradient ? QVColors::accent(palette()) : m_fill;
        painter.setBrush(QVColors::withAlpha(base, kShadowOpacity));
        painter.drawRoundedRect(capsule.translated(0, 3), radius, radius);
        if (m_gradient) {
            QLinearGradient gradient(capsule.topLeft(), capsule.topRight());
            gradient.setColorAt(0, QVColors::accent(palette()));
            gradient.setColorAt(1, QVColors::solid(QVColors::Hue::blue));
            painter.setBrush(gradient);
        } else {
            painter.setBrush(isDown() ? m_fill.darker(115) : m_fill);
        }
        painter.drawRoundedRect(capsule, radius, radius);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QVColors::accentForeground(palette()), 2));
        painter.drawRoundedRect(capsule.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    // The chevron grows with the word beside it.
    const int symbol = TextStyles::scaled(kSymbol);
    const double left = (width() - (textWidth + kWizardCapsuleButtonSpacing + symbol)) / 2.0;
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left, capsule.top(), textWidth + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    Symbol::paint(painter, m_symbol,
                  QRectF(left + textWidth + kWizardCapsuleButtonSpacing, capsule.center().y() - symbol / 2.0, symbol, symbol), Qt::white);
}
