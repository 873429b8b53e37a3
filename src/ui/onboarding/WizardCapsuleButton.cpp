#include "ui/onboarding/WizardCapsuleButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int kWizardCapsuleButtonSymbol = 11;
constexpr int kWizardCapsuleButtonSpacing = 6;
constexpr int kWizardCapsuleButtonPadX = 24;
constexpr int kGradientPadX = 28;
constexpr int kWizardCapsuleButtonPadY = 10;
constexpr double kWizardCapsuleButtonShadowOpacity = 0.3;
// The plate of a closed gate: a shape to find, nothing like a filled button.
constexpr double kClosedPlateOpacity = 0.07;
// A quiet one: the pale plate and the thin edge of the wizard's other capsules.
constexpr double kQuietPlateOpacity = 0.12;
constexpr double kQuietEdgeOpacity = 0.3;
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

void WizardCapsuleButton::setQuiet(bool quiet) {
    m_quiet = quiet;
    update();
}

void WizardCapsuleButton::setGradient(bool gradient) {
    m_gradient = gradient;
    updateGeometry();
    update();
}

QSize WizardCapsuleButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int padX = TextStyles::scaled(m_gradient ? kGradientPadX : kWizardCapsuleButtonPadX);
    // Room below for the soft shadow.
    return {padX * 2 + metrics.horizontalAdvance(text()) + kWizardCapsuleButtonSpacing + TextStyles::scaled(kWizardCapsuleButtonSymbol),
            TextStyles::scaled(kWizardCapsuleButtonPadY) * 2 + metrics.height() + 4};
}

void WizardCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -4);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    // A closed gate shows as a faint plate with faint words, in either appearance: no colour, no shadow,
    // and not the white words of a button that can be pressed.
    const bool enabled = isEnabled();
    const bool quiet = enabled && m_quiet && !m_gradient;
    QColor ink = Qt::white;
    if (quiet) {
        const QList<QColor> under = OnboardingColors::pageSurfaces(palette(), m_fill);
        const QColor plate = QVColors::withAlpha(m_fill, isDown() ? 2 * kQuietPlateOpacity : kQuietPlateOpacity);
        QList<QColor> plates;
        for (const QColor& surface : under) {
            plates << QVColors::over(plate, surface);
        }
        ink = OnboardingColors::readableOn(m_fill, plates, palette());
        painter.setBrush(plate);
        painter.setPen(
            QVColors::legible(QVColors::withAlpha(m_fill, kQuietEdgeOpacity), under, QVColors::kControlContrast));
        painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.setPen(Qt::NoPen);
    } else if (!enabled) {
        painter.setBrush(QVColors::withAlpha(QVColors::tone(QVColors::Tone::primary, palette()), kClosedPlateOpacity));
        painter.drawRoundedRect(capsule, radius, radius);
    } else {
        const QColor base = m_gradient ? QVColors::accent(palette()) : m_fill;
        painter.setBrush(QVColors::withAlpha(base, kWizardCapsuleButtonShadowOpacity));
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
    const int symbol = TextStyles::scaled(kWizardCapsuleButtonSymbol);
    const double left = (width() - (textWidth + kWizardCapsuleButtonSpacing + symbol)) / 2.0;
    if (!enabled) {
        ink = QVColors::tone(QVColors::Tone::tertiary, palette());
    }
    painter.setPen(ink);
    painter.drawText(QRectF(left, capsule.top(), textWidth + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    Symbol::paint(painter, m_symbol,
                  QRectF(left + textWidth + kWizardCapsuleButtonSpacing, capsule.center().y() - symbol / 2.0, symbol, symbol), ink);
}
