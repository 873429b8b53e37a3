#include "ui/common/SegmentedPicker.h"

#include "ui/common/Appearance.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kHeight = 22;
constexpr int kLargeHeight = 28;
constexpr int kSegmentSymbolGap = 5;
constexpr int kSegmentPadding = 12;
constexpr int kLeastSegmentPadding = 4;
constexpr qreal kRadius = 6.0;
constexpr int kInset = 2;  // the chosen segment sits this far inside the track
constexpr qreal kLightTrackOpacity = 0.06;
constexpr qreal kDarkTrackOpacity = 0.10;
constexpr qreal kFocusRingWidth = 2.0;
constexpr qreal kHairlineInset = 5.0 / kHeight;  // a hairline between two choices leaves this share free

QColor trackFill(const QPalette& colours, bool dark) {
    return QVColors::withAlpha(colours.color(QPalette::WindowText), dark ? kDarkTrackOpacity : kLightTrackOpacity);
}

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& choices, int width, QWidget* parent)
    : QWidget(parent), m_choices(choices), m_width(width) {
    setFocusPolicy(Qt::StrongFocus);
    setFont(TextStyles::font(TextStyle::subheadline));
    setAccessibleName(choices.join(QLatin1Char('/')));
    updateSize();
}

QColor SegmentedPicker::chosenPlate(const QPalette& colours) {
    return QVColors::accent(colours);
}

QColor SegmentedPicker::chosenText(const QPalette& colours) {
    return colours.color(QPalette::Active, QPalette::HighlightedText);
}

int SegmentedPicker::neededWidth(int index) const {
    const QFontMetrics metrics(font());
    int needed = metrics.horizontalAdvance(m_choices.at(index)) + 2 * grown(kLeastSegmentPadding);
    if (index < m_symbols.size()) {
        needed += metrics.height() + grown(kSegmentSymbolGap);
    }
    return needed;
}

bool SegmentedPicker::choicesFit() const {
    for (int i = 0; i < m_choices.size(); ++i) {
        if (neededWidth(i) > segmentRect(i).width()) {
            return false;
        }
    }
    return QFontMetrics(font()).height() <= height();
}

void SegmentedPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    noteFit();
}

void SegmentedPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateSize();
    }
}

// Told to the layout check, which cannot see words drawn by hand.
void SegmentedPicker::noteFit() {
    const bool fits = choicesFit();
    setProperty(TextFit::kFitsProperty, fits);
    setProperty(TextFit::kProblemProperty,
                fits ? QString()
                     : QStringLiteral("\"%1\" do not fit their segments of %2 px")
                           .arg(m_choices.join(QStringLiteral(" | ")))
                           .arg(m_choices.isEmpty() ? 0 : width() / static_cast<int>(m_choices.size())));
}

// The design's height at the design's font; a larger desktop font keeps the same air around the words.
int SegmentedPicker::segmentHeight() const {
    return ControlMetrics::height(m_large ? kLargeHeight : kHeight, font(), designPixels());
}

int SegmentedPicker::designPixels() const {
    return TextStyles::designPixels(m_large ? TextStyle::body : TextStyle::subheadline);
}

// A room of the design beside the words, for this picker's font: a larger font keeps its share of air.
int SegmentedPicker::grown(int designLength) const {
    return ControlMetrics::grown(designLength, font(), designPixels());
}

QSize SegmentedPicker::sizeHint() const {
    const int height = segmentHeight();
    if (m_width > 0) {
        // The design's width grows with the words too, and never cuts one.
        return {std::max(grown(m_width), segmentsWidth(kLeastSegmentPadding)), height};
    }
    return {segmentsWidth(kSegmentPadding), height};
}

// Every segment as wide as the widest needs, with the design's `padding` (grown with the font) beside its
// symbol and words.
int SegmentedPicker::segmentsWidth(int padding) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < m_choices.size(); ++i) {
        int needed = metrics.horizontalAdvance(m_choices.at(i)) + 2 * grown(padding);
        if (i < m_symbols.size()) {
            needed += metrics.height() + grown(kSegmentSymbolGap);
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
    noteFit();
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
    const bool enabled = isEnabled();
    // The track's edge is a control's edge, 3:1 on whatever the picker sits on.
    QColor edge = QVColors::controlEdge(colours);
    if (!enabled) {
        edge = QVColors::faded(edge, 0.5);
    }
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(trackFill(colours, dark));
    painter.drawRoundedRect(track, kRadius, kRadius);

    // Hairlines between two unchosen neighbours.
    painter.setPen(QPen(QVColors::tone(QVColors::Tone::quaternary, colours), 1.0));
    for (int i = 1; i < m_choices.size(); ++i) {
        if (i != m_current && i - 1 != m_current) {
            const qreal x = segmentRect(i).left() + 0.5;
            const qreal inset = height() * kHairlineInset;
            painter.drawLine(QPointF(x, inset), QPointF(x, height() - inset));
        }
    }

    // The chosen choice is filled with the accent, as a chosen row of a list is, and rimmed in the accent's
    // text shade: it stands out from the others at 3:1 on a dark page as well, where the accent deep enough
    // for white words does not by itself.
    if (m_current >= 0) {
        const QRectF chosen = QRectF(segmentRect(m_current)).adjusted(kInset, kInset, -kInset, -kInset);
        painter.setPen(enabled ? QPen(QVColors::accentForeground(colours), 1.0) : QPen(Qt::NoPen));
        painter.setBrush(enabled ? chosenPlate(colours) : QVColors::tone(QVColors::Tone::quaternary, colours));
        painter.drawRoundedRect(chosen.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 1.5, kRadius - 1.5);
    }

    const QFontMetrics metrics(font());
    for (int i = 0; i < m_choices.size(); ++i) {
        QColor colour =
            i == m_current && enabled
                ? chosenText(colours)
                : QVColors::tone(i == m_current ? QVColors::Tone::primary : QVColors::Tone::secondary, colours);
        if (!enabled) {
            // At rest, the choice still shows: its words stay readable on their plate, the others recede.
            colour = i == m_current ? QVColors::tone(QVColors::Tone::primary, colours)
                                    : colours.color(QPalette::Disabled, QPalette::WindowText);
        }
        painter.setPen(colour);
        const QRect segment = segmentRect(i);
        if (i >= m_symbols.size()) {
            painter.drawText(segment, Qt::AlignCenter, m_choices.at(i));
            continue;
        }
        // The symbol and the text centred together.
        const int symbolSize = metrics.height();
        const int gap = grown(kSegmentSymbolGap);
        const int textWidth = metrics.horizontalAdvance(m_choices.at(i));
        const int left = segment.center().x() - (symbolSize + gap + textWidth) / 2;
        Symbol::paint(painter, m_symbols.at(i),
                      QRectF(left, segment.center().y() - symbolSize / 2.0, symbolSize, symbolSize), colour);
        painter.drawText(QRect(left + symbolSize + gap, segment.top(), textWidth + 2, segment.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_choices.at(i));
    }
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {  // keyboard focus only
        painter.setPen(QPen(QVColors::accentForeground(colours), kFocusRingWidth));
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
