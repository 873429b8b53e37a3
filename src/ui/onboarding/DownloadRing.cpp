/*
 * Draws a download's share as a ring, with a number in the middle if the look asks for one. While
 * the share is 0 or less, a quarter arc turns instead, driven by m_turn through setPhase(); above
 * 0, m_arc sweeps to the new share and m_number counts to it. setProgress() feeds both, and
 * followWaiting() starts or stops the turning whenever the share or the visibility changes.
 * Painting reads these values and changes none of them.
 */
#include "ui/onboarding/DownloadRing.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/CountingFigure.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTrackOpacity = 0.15;
// A share of the full circle, so the waiting arc spans 90°.
constexpr double kWaitingArc = 0.25;
constexpr int kFullCircle = 360 * 16;  // QPainter angles are sixteenths of a degree
// A quarter arc a few pixels across turns smoothly enough at 30 steps a second.
constexpr int kFramesPerTurnStep = 2;
}  // namespace

DownloadRing::DownloadRing(const Look& look, Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent),
      m_look(look),
      m_arc(new AnimatedValue(clock, 0.0, this)),
      m_turn(new AnimatedValue(clock, 0.0, this)),
      m_animates(animates) {
    // It grows with the number in it.
    setFixedSize(TextStyles::scaled(look.side), TextStyles::scaled(look.side));
    m_turn->setFramesPerStep(kFramesPerTurnStep);
    connect(m_turn, &AnimatedValue::valueChanged, this, [this] {
        setPhase(m_turn->value());
        // A turn completed: the next one begins where it ended.
        if (!m_turn->isMoving() && m_turn->value() >= 1.0) {
            // Back to 0 first, since followWaiting() animates towards 1 and needs the whole way
            // ahead of it. Phases 0 and 1 draw the same arc, so the jump does not show.
            m_turn->set(0.0);
            followWaiting();
        }
    });
    m_number = new CountingFigure(
        clock, animates, this,
        [this](double shown) {
            return QString::number(std::lround(shown)) + (m_look.percentSign ? QStringLiteral("%") : QString());
        },
        kCountSeconds);
    connect(m_arc, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_number, &CountingFigure::textChanged, this, qOverload<>(&QWidget::update));
}

QFont DownloadRing::numberFont() const {
    return TextStyles::systemFont(m_look.numberPixels, m_look.percentSign ? QFont::DemiBold : QFont::Bold,
                                  FontDesign::monospaced);
}

QSize DownloadRing::sizeHint() const {
    return {TextStyles::scaled(m_look.side), TextStyles::scaled(m_look.side)};
}

void DownloadRing::setProgress(double progress) {
    // A repeated report ends here and leaves a sweep or count under way as it is.
    if (progress == m_progress) {
        return;
    }
    // The first share is simply there: the waiting arc has nothing to sweep from.
    const bool sweeps = m_progress > 0 && progress > 0 && m_animates;
    // Stored only after sweeps has compared the old share with the new, and before the calls
    // below, because followWaiting(), numberText() and painting all choose their branch by it.
    m_progress = progress;
    DesktopMotion::move(*m_arc, progress, AnimatedValue::Timing{kSweepSeconds, MotionCurves::easeInOut()}, sweeps,
                        this);
    // The waiting arc has no number: the first share's number comes in as it is, and later ones count.
    if (progress <= 0) {
        m_number->clear();
    } else {
        m_number->setValue(percent(progress));
    }
    followWaiting();
    update();
}

bool DownloadRing::isTurning() const {
    return m_turn->isMoving();
}

void DownloadRing::followWaiting() {
    // Both conditions are read afresh, so this can be called after any change: a turn already
    // running is not begun again, and a hidden ring does not keep one going.
    const bool waiting = m_progress <= 0 && isVisible();
    if (waiting && !m_turn->isMoving()) {
        m_turn->animate(1.0, AnimatedValue::Timing{kTurnSeconds});
    } else if (!waiting && m_turn->isMoving()) {
        m_turn->stop();
    }
}

void DownloadRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followWaiting();
}

void DownloadRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_arc->finish();
    followWaiting();
}

double DownloadRing::shownProgress() const {
    return m_arc->value();
}

bool DownloadRing::isMoving() const {
    return m_arc->isMoving() || m_number->isCounting();
}

void DownloadRing::setPhase(double phase) {
    m_phase = phase;
    // The phase shows only in the waiting arc, so with a share to draw a new phase needs no
    // repaint.
    if (m_progress <= 0) {
        update();
    }
}

int DownloadRing::percent(double progress) {
    // Cut off rather than rounded: 0.999 gives 99, so 100 is not shown before the download is
    // whole, and 0.004 gives 0 although the ring has left its waiting state.
    return static_cast<int>(std::trunc(progress * 100.0));
}

QString DownloadRing::numberText() const {
    if (m_progress <= 0) {
        return {};
    }
    return m_number->text();
}

void DownloadRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the ring.
    const double stroke = m_look.stroke * TextStyles::scale();
    // A pen is centred on its path, so half the stroke would fall outside the widget without this
    // inset.
    const double inset = stroke / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QColor secondary = QVColors::tone(QVColors::Tone::secondary, palette());
    painter.setPen(QPen(QVColors::withAlpha(secondary, kTrackOpacity), stroke));
    painter.drawEllipse(circle);

    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, QVColors::vivid(QVColors::Hue::blue, palette()));
    gradient.setColorAt(1, QVColors::accent(palette()));
    painter.setPen(QPen(QBrush(gradient), stroke, Qt::SolidLine, Qt::RoundCap));
    if (m_progress <= 0) {
        // Twelve o'clock is 90°; Qt turns counter-clockwise, the arc runs clockwise.
        const int start = static_cast<int>((90.0 - m_phase * 360.0) * 16);
        // The negative span makes it clockwise. At phase 0.25 the start is (90 - 90) * 16 = 0,
        // three o'clock, and the arc runs 1440 units from there to six o'clock.
        painter.drawArc(circle, start, -static_cast<int>(kWaitingArc * kFullCircle));
        return;
    }
    // Follows the animated value, not m_progress, so the sweep is visible. It starts at the top: a
    // value of 0.5 spans -2880 units, the right half. The clamp keeps an out-of-range value within
    // one circle.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::clamp(m_arc->value(), 0.0, 1.0) * kFullCircle));
    // Only the drawing is left out: the figure still counts, and numberText() still answers.
    if (!m_look.showsNumber) {
        return;
    }
    painter.setPen(secondary);
    painter.setFont(numberFont());
    painter.drawText(rect(), Qt::AlignCenter, numberText());
}
