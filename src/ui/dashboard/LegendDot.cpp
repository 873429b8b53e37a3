#include "ui/dashboard/LegendDot.h"

#include "ui/common/TextStyle.h"
#include "ui/dashboard/ActivityChart.h"

#include <QPainter>

namespace {

QFont labelFont() {
    return TextStyles::systemFont(LegendDot::kLabelPixels, QFont::Medium);
}

}  // namespace

LegendDot::LegendDot(std::function<QColor(const QPalette&)> colour, const QString& label, QWidget* parent)
    : QWidget(parent), m_colour(std::move(colour)), m_label(label) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize LegendDot::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {static_cast<int>(kDotSize) + kSpacing + metrics.horizontalAdvance(m_label) + 1, metrics.height()};
}

void LegendDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(QRectF(0, (height() - kDotSize) / 2, kDotSize, kDotSize));
    painter.setFont(labelFont());
    painter.setPen(ActivityChart::labelColour(palette()));
    painter.drawText(QRectF(kDotSize + kSpacing, 0, width() - kDotSize - kSpacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}
