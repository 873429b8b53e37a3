#include "ui/common/SegmentedPicker.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 22;
constexpr qreal kRadius = 6.0;
constexpr int kInset = 2;  // the chosen segment sits this far inside the track

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& choices, int width, QWidget* parent)
    : QWidget(parent), m_choices(choices), m_width(width) {
    setFocusPolicy(Qt::StrongFocus);
    setFont(TextStyles::font(TextStyle::subheadline));
    if (width > 0) {
        setFixedSize(sizeHint());
    } else {
        setFixedHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setAccessibleName(choices.join(QLatin1Char('/')));
}

QSize SegmentedPicker::sizeHint() const {
    if (m_width > 0) {
        return {m_width, kHeight};
    }
    int widest = 0;
    for (const QString& choice : m_choices) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(choice));
    }
    return {static_cast<int>(m_choices.size()) * (widest + 2 * kHeight), kHeight};
}

void SegmentedPicker::setCurrentIndex(int index) {
    if (index < 0 || index >= m_choices.size() || index == m_current) {
        return;
    }
    m_current = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

QRect SegmentedPicker::segmentRect(int index) const {
    const int count = std::max<int>(1, static_cast<int>(m_choices.size()));
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return {left, 0, right - left, height()};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool dark = Appearance::isDark(colours);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QVColors::withAlpha(colours.color(QPalette::WindowText), dark ? 0.10 : 0.12), 1.0));
    painter.setBrush(QVColors::withAlpha(colours.color(QPalette::WindowText), dark ? 0.10 : 0.06));
    painter.drawRoundedRect(track, kRadius, kRadius);

    // Hairlines between two unchosen neighbours.
    painter.setPen(QPen(QVColors::tone(QVColors::Tone::quaternary, colours), 1.0));
    for (int i = 1; i < m_choices.size(); ++i) {
        if (i != m_current && i - 1 != m_current) {
            const qreal x = segmentRect(i).left() + 0.5;
            painter.drawLine(QPointF(x, 5), QPointF(x, height() - 5));
        }
    }

    const QRectF chosen = QRectF(segmentRect(m_current)).adjusted(kInset, kInset, -kInset, -kInset);
    painter.setPen(QPen(QVColors::withAlpha(QColor(Qt::black), dark ? 0.30 : 0.10), 1.0));
    painter.setBrush(dark ? QVColors::withAlpha(QColor(Qt::white), 0.22) : colours.color(QPalette::Base));
    painter.drawRoundedRect(chosen, kRadius - 1.5, kRadius - 1.5);

    for (int i = 0; i < m_choices.size(); ++i) {
        painter.setPen(QVColors::tone(i == m_current ? QVColors::Tone::primary : QVColors::Tone::secondary, colours));
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_choices.at(i));
    }
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {  // keyboard focus only
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(colours), 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < m_choices.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        setCurrentIndex(m_current - 1);
    } else if (event->key() == Qt::Key_Right) {
        setCurrentIndex(m_current + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}
