#include "ui/dashboard/LegendDot.h"

#include "ui/common/TextStyle.h"
#include "ui/dashboard/ActivityChart.h"

#include <QPainter>

#include <cmath>

namespace {

QFont labelFont() {
    return TextStyles::systemFont(LegendDot::kLabelPixels, QFont::Medium);
}

// The dot and its gap grow with the label beside them.
double dotSize() {
    return LegendDot::kDotSize * TextStyles::scale();
}

double spacing() {
    return LegendDot::kSpacing * TextStyles::scale();
}

}  // namespace

LegendDot::LegendDot(std::function<QColor(const QPalette&)> colour, const QString& label, QWidget* parent)
    : QWidget(parent), m_colour(std::move(colour)), m_label(label) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize LegendDot::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {static_cast<int>(std::ceil(dotSize() + spacing())) + metrics.horizontalAdvance(m_label) + 1,
            metrics.height()};
}

void LegendDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(QRectF(0, (height() - dotSize()) / 2, dotSize(), dotSize()));
    painter.setFont(labelFont());
    painter.setPen(ActivityChart::labelColour(palette()));
    painter.drawText(QRectF(dotSize() + spacing(), 0, width() - dotSize() - spacing(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}
