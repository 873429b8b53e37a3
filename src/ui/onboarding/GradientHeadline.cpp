#include "ui/onboarding/GradientHeadline.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr double kTrailingOpacity = 0.7;
}  // namespace

GradientHeadline::GradientHeadline(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setFont(TextStyles::systemFont(kPixels, QFont::Bold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void GradientHeadline::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void GradientHeadline::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

QSize GradientHeadline::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
}

void GradientHeadline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(m_text);
    const QRectF textBox((this->width() - width) / 2.0, 0, width, height());
    const QColor primary = QVColors::tone(QVColors::Tone::primary, palette());
    QLinearGradient gradient(textBox.topLeft(), textBox.topRight());
    gradient.setColorAt(0, primary);
    gradient.setColorAt(1, QVColors::withAlpha(primary, kTrailingOpacity));
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
