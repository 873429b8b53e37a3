/*
 * Shows progress as a row of dots whose state follows from the wall clock alone, not from a count
 * of ticks. Each tick, and each show, turns a time into the index of the last lit dot through
 * activeDot(), and setActive() repaints only when that index changes. paintEvent() lights the dots
 * up to that index. The ticker runs between showEvent() and hideEvent().
 */
#include "indicators/ProgressAnimation.h"

#include "indicators/StaticVisualizer.h"

#include <QPainter>

#include <chrono>
#include <cmath>

namespace {
constexpr double kLitOpacity = 0.85;
constexpr double kDimOpacity = 0.25;
}  // namespace

ProgressAnimation::ProgressAnimation(const QColor& color, double animationSpeed, int dotCount, double dotSize,
                                     double dotSpacing, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_color(color),
      m_animationSpeed(animationSpeed),
      m_dotCount(dotCount),
      m_dotSize(dotSize),
      m_dotSpacing(dotSpacing),
      m_ticker(clock, this, [this](const QDateTime& tick) {
          setActive(activeDot(StaticVisualizer::secondsSince2001(tick), m_animationSpeed, m_dotCount));
      }) {
    m_active = activeDot(StaticVisualizer::secondsSince2001(clock.wallNow()), animationSpeed, dotCount);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int ProgressAnimation::activeDot(double seconds, double animationSpeed, int dotCount) {
    if (animationSpeed <= 0 || dotCount <= 0) {
        return -1;
    }
    const auto step = static_cast<long long>(std::floor(seconds / animationSpeed));
    // The two extra steps are the one that holds all dots lit and the dim one. With 5 dots the
    // cycle is 7: steps 0 to 4 light one to five dots, 5 keeps them all lit, 6 gives −1. At 0.18 s
    // a step, 1.0 s falls in step 5.
    const long long cycle = dotCount + 2;
    // The remainder of a negative number is negative in C++, so times before 2001 are shifted back
    // into range: step −1 becomes 6.
    const long long r = ((step % cycle) + cycle) % cycle;
    return r <= dotCount ? static_cast<int>(r) : -1;
}

QSize ProgressAnimation::sizeHint() const {
    // Gaps lie only between dots, one fewer than the dots; the lower bound of 0 keeps an empty row
    // from getting a negative width.
    const double width = m_dotCount * m_dotSize + std::max(0, m_dotCount - 1) * m_dotSpacing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(m_dotSize))};
}

void ProgressAnimation::setActive(int active) {
    if (active != m_active) {
        m_active = active;
        update();
    }
}

void ProgressAnimation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QDateTime now = m_ticker.clock().wallNow();
    // The index dates from before the widget was hidden, so it is brought up to date without
    // waiting for a tick.
    setActive(activeDot(StaticVisualizer::secondsSince2001(now), m_animationSpeed, m_dotCount));
    m_ticker.start(std::chrono::milliseconds(std::lround(m_animationSpeed * 1000)), now);
}

void ProgressAnimation::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticker.stop();
}

void ProgressAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double rowWidth = m_dotCount * m_dotSize + std::max(0, m_dotCount - 1) * m_dotSpacing;
    double x = (width() - rowWidth) / 2.0;
    const double y = (height() - m_dotSize) / 2.0;
    for (int i = 0; i < m_dotCount; ++i) {
        QColor fill = m_color;
        fill.setAlphaF(
            static_cast<float>(static_cast<double>(m_color.alphaF()) * (i <= m_active ? kLitOpacity : kDimOpacity)));
        // An index of −1 matches no dot, and one equal to the dot count, the holding step, matches
        // them all.
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(x, y, m_dotSize, m_dotSize));
        x += m_dotSize + m_dotSpacing;
    }
}
