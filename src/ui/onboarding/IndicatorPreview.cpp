#include "ui/onboarding/IndicatorPreview.h"

#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>

#include <initializer_list>

namespace {
constexpr int kWidth = 80;
constexpr int kPillHeight = 28;
constexpr int kStripHeight = 24;
constexpr double kEdgeOpacity = 0.3;

// Bars of `width` with `gap` between them, centred on `centre` vertically, from `left`; returns the right edge.
double drawBars(QPainter& painter, double left, double centreY, std::initializer_list<double> heights, double width,
                double gap, double radius, const QColor& colour) {
    painter.setBrush(colour);
    double x = left;
    for (const double height : heights) {
        painter.drawRoundedRect(QRectF(x, centreY - height / 2, width, height), radius, radius);
        x += width + gap;
    }
    return x - gap;
}

}  // namespace

IndicatorPreview::IndicatorPreview(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setFixedSize(sizeHint());
}

QSize IndicatorPreview::sizeHint() const {
    return {kWidth, kPillHeight};
}

void IndicatorPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = palette().color(QPalette::Base);
    const QColor edge = QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kEdgeOpacity);
    const QColor green = QVColors::vivid(QVColors::Hue::green, palette());
    const QColor red = QVColors::vivid(QVColors::Hue::red, palette());
    const double middle = height() / 2.0;

    if (m_kind == Kind::floatingPill) {
        const QRectF pill(0.5, 0.5, kWidth - 1, kPillHeight - 1);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(base);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(Qt::NoPen);
        // A red dot and five bars, 6 apart, centred together.
        const double barsWidth = 5 * 3 + 4 * 2;
        const double left = (kWidth - (6 + 6 + barsWidth)) / 2.0;
        painter.setBrush(red);
        painter.drawEllipse(QRectF(left, middle - 3, 6, 6));
        drawBars(painter, left + 12, middle, {8, 14, 10, 16, 7}, 3, 2, 1, QVColors::withAlpha(green, 0.8));
        return;
    }

    const QRectF strip(0.5, (height() - kStripHeight) / 2.0 + 0.5, kWidth - 1, kStripHeight - 1);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(base);
    painter.drawRoundedRect(strip, 4, 4);
    painter.setPen(Qt::NoPen);
    if (m_kind == Kind::trayIcon) {
        // The waveform sits at the right end, as a tray icon does.
        const double barsWidth = 8 * 2 + 7 * 1.5;
        drawBars(painter, kWidth - 8 - barsWidth, middle, {4, 8, 6, 12, 10, 7, 9, 5}, 2, 1.5, 0.5,
                 QVColors::withAlpha(green, 0.7));
        return;
    }
    // The top strip: a dark bar hanging from the top edge, a red dot and a few bars either side of it.
    QPainterPath bar;
    const QRectF hang(kWidth / 2.0 - 14, strip.top(), 28, 10);
    bar.moveTo(hang.topLeft());
    bar.lineTo(hang.topRight());
    bar.lineTo(hang.right(), hang.bottom() - 6);
    bar.quadTo(hang.right(), hang.bottom(), hang.right() - 6, hang.bottom());
    bar.lineTo(hang.left() + 6, hang.bottom());
    bar.quadTo(hang.left(), hang.bottom(), hang.left(), hang.bottom() - 6);
    bar.closeSubpath();
    painter.setBrush(QVColors::withAlpha(Qt::black, 0.8));
    painter.drawPath(bar);
    painter.setBrush(QVColors::withAlpha(red, 0.8));
    painter.drawEllipse(QRectF(kWidth / 2.0 - 22, middle + 1, 4, 4));
    drawBars(painter, kWidth / 2.0 + 14, middle + 3, {5, 8, 6, 4}, 2, 1, 0.5, QVColors::withAlpha(green, 0.6));
}
