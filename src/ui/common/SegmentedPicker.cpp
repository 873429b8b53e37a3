#include "ui/common/SegmentedPicker.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kHeight = 22;
constexpr int kLargeHeight = 28;
constexpr int kSymbolGap = 5;
constexpr int kSegmentPadding = 12;
constexpr int kLeastSegmentPadding = 4;
constexpr qreal kRadius = 6.0;
constexpr int kInset = 2;  // the chosen segment sits this far inside the track
constexpr qreal kLightTrackOpacity = 0.06;
constexpr qreal kDarkTrackOpacity = 0.10;
constexpr int kDarkPlatePercent = 22;  // the chosen plate's lift of white on a dark page, at most

QColor trackFill(const QPalette& colours, bool dark) {
    return QVColors::withAlpha(colours.color(QPalette::WindowText), dark ? kDarkTrackOpacity : kLightTrackOpacity);
}

// The chosen segment's plate. On a light page the field colour; on a dark one a lift of white over the
// track, as much as the chosen words still read on at 4.5:1 wherever a picker sits: the window or a
// card's pale or deep corner. Over a card a fixed lift went as pale as the words (3.7:1).
QColor chosenPlate(const QPalette& colours, bool dark) {
    if (!dark) {
        return colours.color(QPalette::Base);
    }
    QList<QColor> surfaces = QVColors::cardSurfaces(colours);
    surfaces.append(colours.color(QPalette::Window));
    const QColor words = QVColors::tone(QVColors::Tone::primary, colours);
    // A little over the ratio, so that drawing in whole 8-bit channels cannot take it under.
    const double needed = QVColors::kTextContrast + 0.1;
    for (int percent = kDarkPlatePercent; percent > 0; --percent) {
        const QColor lift = QVColors::withAlpha(QColor(Qt::white), percent / 100.0);
        const bool reads = std::all_of(surfaces.cbegin(), surfaces.cend(), [&](const QColor& surface) {
            const QColor plate = QVColors::over(lift, QVColors::over(trackFill(colours, dark), surface));
            return QVColors::contrast(QVColors::over(words, plate), plate) >= needed;
        });
        if (reads) {
            return lift;
        }
    }
    return Qt::transparent;
}

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& choices, int width, QWidget* parent)
    : QWidget(parent), m_choices(choices), m_width(width) {
    setFocusPolicy(Qt::StrongFocus);
    setFont(TextStyles::font(TextStyle::subheadline));
    setAccessibleName(choices.join(QLatin1Char('/')));
    updateSize();
}

QSize SegmentedPicker::sizeHint() const {
    const int height = m_large ? kLargeHeight : kHeight;
    if (m_width > 0) {
        return {m_width, height};
    }
    return {segmentsWidth(kSegmentPadding), height};
}

// Every segment as wide as the widest needs, with `padding` beside its symbol and words.
int SegmentedPicker::segmentsWidth(int padding) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < m_choices.size(); ++i) {
        int needed = metrics.horizontalAdvance(m_choices.at(i)) + 2 * padding;
        if (i < m_symbols.size()) {
            needed += metrics.height() + kSymbolGap;
        }
        widest = std::max(widest, needed);
    }
    return widest * static_cast<int>(m_choices.size());
}

void SegmentedPicker::updateSize() {
    if (m_width > 0) {
        setFixedSize(sizeHint());
    } else {
        // It may narrow to where its words all but touch: with a larger desktop font the settings' five
        // tabs at their ease are wider than the page, which then ran off the window's side.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(segmentsWidth(kLeastSegmentPadding));
        setFixedHeight(sizeHint().height());
    }
    updateGeometry();
}

void SegmentedPicker::setSymbols(const QStringList& names) {
    m_symbols = names;
    updateSize();
    update();
}

void SegmentedPicker::setLarge(bool large) {
    m_large = large;
    setFont(TextStyles::font(large ? TextStyle::body : TextStyle::subheadline));
    updateSize();
    update();
}

void SegmentedPicker::setCurrentIndex(int index) {
    if (index < -1 || index >= m_choices.size() || index == m_current) {
        return;
    }
    m_current = index;
    update();
    if (index >= 0) {
        Q_EMIT currentIndexChanged(index);
    }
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
    painter.setBrush(trackFill(colours, dark));
    painter.drawRoundedRect(track, kRadius, kRadius);

    // Hairlines between two unchosen neighbours.
    painter.setPen(QPen(QVColors::tone(QVColors::Tone::quaternary, colours), 1.0));
    for (int i = 1; i < m_choices.size(); ++i) {
        if (i != m_current && i - 1 != m_current) {
            const qreal x = segmentRect(i).left() + 0.5;
            painter.drawLine(QPointF(x, 5), QPointF(x, height() - 5));
        }
    }

    if (m_current >= 0) {
        const QRectF chosen = QRectF(segmentRect(m_current)).adjusted(kInset, kInset, -kInset, -kInset);
        painter.setPen(QPen(QVColors::withAlpha(QColor(Qt::black), dark ? 0.30 : 0.10), 1.0));
        painter.setBrush(chosenPlate(colours, dark));
        painter.drawRoundedRect(chosen, kRadius - 1.5, kRadius - 1.5);
    }

    const QFontMetrics metrics(font());
    for (int i = 0; i < m_choices.size(); ++i) {
        const QColor colour =
            QVColors::tone(i == m_current ? QVColors::Tone::primary : QVColors::Tone::secondary, colours);
        painter.setPen(colour);
        const QRect segment = segmentRect(i);
        if (i >= m_symbols.size()) {
            painter.drawText(segment, Qt::AlignCenter, m_choices.at(i));
            continue;
        }
        // The symbol and the text centred together.
        const int symbolSize = metrics.height();
        const int textWidth = metrics.horizontalAdvance(m_choices.at(i));
        const int left = segment.center().x() - (symbolSize + kSymbolGap + textWidth) / 2;
        Symbol::paint(painter, m_symbols.at(i),
                      QRectF(left, segment.center().y() - symbolSize / 2.0, symbolSize, symbolSize), colour);
        painter.drawText(QRect(left + symbolSize + kSymbolGap, segment.top(), textWidth + 2, segment.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_choices.at(i));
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
        setCurrentIndex(std::max(0, m_current - 1));
    } else if (event->key() == Qt::Key_Right) {
        setCurrentIndex(m_current + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}
