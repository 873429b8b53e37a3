#include "ui/onboarding/DownloadRing.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kTrackOpacity = 0.15;
constexpr double kWaitingArc = 0.25;
constexpr int kFullCircle = 360 * 16;  // QPainter angles are sixteenths of a degree
}  // namespace

DownloadRing::DownloadRing(const Look& look, QWidget* parent) : QWidget(parent), m_look(look) {
    setFixedSize(look.side, look.side);
}

void DownloadRing::setProgress(double progress) {
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    update();
}

void DownloadRing::setPhase(double phase) {
    m_phase = phase;
    if (m_progress <= 0) {
        update();
    }
}

int DownloadRing::percent(double progress) {
    return static_cast<int>(std::trunc(progress * 100.0));
}

QString DownloadRing::numberText() const {
    if (m_progress <= 0) {
        return {};
    }
    return QString::number(percent(m_progress)) + (m_look.percentSign ? QStringLiteral("%") : QString());
}

void DownloadRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_look.stroke / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QColor secondary = QVColors::tone(QVColors::Tone::secondary, palette());
    painter.setPen(QPen(QVColors::withAlpha(secondary, kTrackOpacity), m_look.stroke));
    painter.drawEllipse(circle);

    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, QVColors::vivid(QVColors::Hue::blue, palette()));
    gradient.setColorAt(1, QVColors::accent(palette()));
    painter.setPen(QPen(QBrush(gradient), m_look.stroke, Qt::SolidLine, Qt::RoundCap));
    if (m_progress <= 0) {
        // Twelve o'clock is 90°; Qt turns counter-clockwise, the arc runs clockwise.
        const int start = static_cast<int>((90.0 - m_phase * 360.0) * 16);
        painter.drawArc(circle, start, -static_cast<int>(kWaitingArc * kFullCircle));
        return;
    }
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::min(m_progress, 1.0) * kFullCircle));
    painter.setPen(secondary);
    QFont font = TextStyles::systemFont(m_look.numberPixels, m_look.percentSign ? QFont::DemiBold : QFont::Bold,
                                        FontDesign::monospaced);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, numberText());
}
