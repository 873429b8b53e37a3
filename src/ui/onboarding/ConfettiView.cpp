#include "ui/onboarding/ConfettiView.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/Appearance.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr double kLastMomentSeconds = ConfettiView::kFallSeconds + ConfettiView::kLongestDelaySeconds;

double systemDraw(double low, double high) {
    // bounded() is half-open; the upper end is as likely as any other point of a continuous range.
    return low + QRandomGenerator::global()->generateDouble() * (high - low);
}

QColor cyan(const QPalette& palette) {
    return Appearance::isDark(palette) ? QColor(0x64, 0xd2, 0xff) : QColor(0x32, 0xad, 0xe6);
}

}  // namespace

ConfettiView::ConfettiView(Clock& clock, QWidget* parent) : ConfettiView(clock, systemDraw, parent) {}

ConfettiView::ConfettiView(Clock& clock, const UniformDraw& draw, QWidget* parent)
    : QWidget(parent), m_particles(makeParticles(draw, palette())), m_time(new AnimatedValue(clock, 0.0, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(m_time, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

ConfettiView::~ConfettiView() = default;

std::vector<ConfettiParticle> ConfettiView::makeParticles(const UniformDraw& draw, const QPalette& palette) {
    const QColor colours[] = {QVColors::hue(QVColors::Hue::blue, palette), cyan(palette),
                              QVColors::hue(QVColors::Hue::green, palette), QVColors::accent(palette),
                              QColor(Qt::white)};
    constexpr int kColours = static_cast<int>(std::size(colours));
    std::vector<ConfettiParticle> particles;
    particles.reserve(kParticleCount);
    for (int i = 0; i < kParticleCount; ++i) {
        ConfettiParticle particle;
        particle.startX = draw(-160, 160);
        particle.startY = draw(-300, -50);
        particle.endOffsetX = draw(-40, 40);
        particle.rotation = draw(-360, 360);
        particle.scale = draw(0.5, 1.0);
        const int colour = std::clamp(static_cast<int>(draw(0, kColours)), 0, kColours - 1);
        particle.color = colours[colour];
        particle.delay = draw(0, kLongestDelaySeconds);
        particles.push_back(particle);
    }
    return particles;
}

ConfettiView::Pose ConfettiView::pose(const ConfettiParticle& particle, double secondsSinceLaunch) {
    const double progress = std::clamp((secondsSinceLaunch - particle.delay) / kFallSeconds, 0.0, 1.0);
    const double eased = MotionCurves::easeIn().valueForProgress(progress);
    Pose pose;
    pose.centre =
        QPointF(particle.startX + particle.endOffsetX * eased, particle.startY + (kEndY - particle.startY) * eased);
    pose.rotation = (particle.rotation + 720) * eased;
    pose.opacity = kStartOpacity * (1 - eased);
    pose.size = kPieceSize * particle.scale;
    return pose;
}

double ConfettiView::secondsSinceLaunch() const {
    return m_launched ? m_time->value() : 0.0;
}

void ConfettiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_launched) {
        m_launched = true;
        // The time itself is what moves: every piece reads its own progress from it.
        m_time->animate(kLastMomentSeconds,
                        AnimatedValue::Timing{kLastMomentSeconds, QEasingCurve(QEasingCurve::Linear)});
    }
}

void ConfettiView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const double seconds = secondsSinceLaunch();
    for (const ConfettiParticle& particle : m_particles) {
        const Pose now = pose(particle, seconds);
        if (now.opacity <= 0) {
            continue;
        }
        painter.save();
        painter.translate(centre + now.centre);
        painter.rotate(now.rotation);
        painter.setOpacity(now.opacity);
        painter.setBrush(particle.color);
        const QRectF piece(QPointF(-now.size.width() / 2, -now.size.height() / 2), now.size);
        painter.drawRoundedRect(piece, kCornerRadius, kCornerRadius);
        painter.restore();
    }
}
