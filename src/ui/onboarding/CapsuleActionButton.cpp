#include "ui/onboarding/CapsuleActionButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr double kCapsuleActionButtonFillOpacity = 0.12;
constexpr double kCapsuleActionButtonEdgeOpacity = 0.3;
constexpr double kPressedFill = 0.22;
}  // namespace

CapsuleActionButton::Look CapsuleActionButton::compact() {
    return {.symbolPixels = 12, .padX = 14, .padY = 8, .spacing = 6};
}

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

void CapsuleActionButton::setFilled(bool filled) {
    m_filled = filled;
    update();
}

QSize CapsuleActionButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = TextStyles::scaled(m_look.symbolPixels);
    return {m_look.padX * 2 + symbol + m_look.spacing + metrics.horizontalAdvance(text()),
            m_look.padY * 2 + std::max(symbol, metrics.height())};
}

void CapsuleActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int symbol = TextStyles::scaled(m_look.symbolPixels);
    const QRectF symbolRect(m_look.padX, (height() - symbol) / 2.0, symbol, symbol);
    const QRectF textRect(m_look.padX + symbol + m_look.spacing, 0, width(), height());
    if (m_filled) {
        const QColor deep = OnboardingColors::fill(OnboardingModel::StepHue::blue, palette());
        painter.setBrush(isDown() ? deep.darker(115) : deep);
        painter.setPen(showsFocus() ? QPen(QVColors::accentForeground(palette()), 2) : QPen(Qt::NoPen));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        Symbol::paint(painter, m_symbol, symbolRect, Qt::white);
        painter.setPen(Qt::white);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    const QColor blue = QVColors::hue(QVColors::Hue::blue, palette());
    const QColor fill = QVColors::withAlpha(blue, isDown() ? kPressedFill : kCapsuleActionButtonFillOpacity);
    const QList<QColor> under = OnboardingColors::pageSurfaces(palette(), blue);
    // The pale plate dims the blue words on it, and the design's faint edge is lost on the window: both are
    // deepened as far as it takes to read (words 4.5:1 on the plate) and to be found (edge 3:1 beside it).
    QList<QColor> plates;
    for (const QColor& surface : under) {
        plates << QVColors::over(fill, surface);
    }
    const QColor ink = OnboardingColors::readableOn(blue, plates, palette());
    const QColor edge =
        showsFocus() ? blue
                   : QVColors::legible(QVColors::withAlpha(blue, kCapsuleActionButtonEdgeOpacity), under, QVColors::kControlContrast);
    painter.setBrush(fill);
    painter.setPen(QPen(edge, showsFocus() ? 2 : 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    Symbol::paint(painter, m_symbol, symbolRect, ink);
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void CapsuleActionButton::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void CapsuleActionButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus.focusOut(*event);
    QAbstractButton::focusOutEvent(event);
}

void CapsuleActionButton::keyPressEvent(QKeyEvent* event) {
    if (m_keyboardFocus.keyPressed(*event)) {
        update();
    }
    QAbstractButton::keyPressEvent(event);
}

void CapsuleActionButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    m_keyboardFocus.hidden();
}
