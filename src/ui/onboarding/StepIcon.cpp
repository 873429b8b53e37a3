#include "ui/onboarding/StepIcon.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"

#include <QPainter>
#include <QRadialGradient>

namespace {
constexpr double kStepIconGlowOpacity = 0.06;
constexpr double kGlowSmall = 0.95;
constexpr double kGlowLarge = 1.1;
constexpr double kHaloInner = 0.2;
constexpr double kHaloOuter = 0.04;
constexpr double kSymbolFade = 0.7;
}  // namespace

StepIcon::StepIcon(const QString& symbol, const QColor& colour, bool glow, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_colour(colour), m_glow(glow) {
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StepIcon::setSymbol(const QString& symbol, const QColor& colour) {
    m_symbol = symbol;
    m_colour = colour;
    update();
}

void StepIcon::setEntrance(double scale, double opacity) {
    m_scale = scale;
    m_opacity = opacity;
    update();
}

void StepIcon::setPulse(double pulse) {
    m_pulse = pulse;
    update();
}

void StepIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.setPen(Qt::NoPen);

    if (m_glow) {
        // It breathes between 0.95 and 1.1 of the halo's size, inside the box.
        const double glow = kHalo / 2.0 * (kGlowSmall + (kGlowLarge - kGlowSmall) * m_pulse);
        painter.setBrush(QVColors::withAlpha(m_colour, kStepIconGlowOpacity));
        painter.drawEllipse(QPointF(0, 0), glow, glow);
    }
    const double halo = kHalo / 2.0;
    QRadialGradient gradient(QPointF(0, 0), halo);
    gradient.setColorAt(0, QVColors::withAlpha(m_colour, kHaloInner));
    gradient.setColorAt(1, QVColors::withAlpha(m_colour, kHaloOuter));
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), halo, halo);

    // The symbol in its colour, fading towards the lower right.
    const QRectF box(-kSymbol / 2.0, -kSymbol / 2.0, kSymbol, kSymbol);
    QImage image = Symbol::image(m_symbol, kSymbol, m_colour, devicePixelRatioF());
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(QPointF(0, 0), QPointF(image.width(), image.height()));
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, QVColors::withAlpha(Qt::black, kSymbolFade));
    tint.fillRect(image.rect(), fade);
    tint.end();
    painter.drawImage(box, image);
}
