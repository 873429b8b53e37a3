#include "ui/common/SegmentedPicker.h"

#include "ui/common/Appearance.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextStyle.h"

#include <QEvent>
#include <QFocusEvent>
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
// A picker as wide as its page keeps its symbols while each choice still has this much air beside them.
constexpr int kSymbolsPadding = 8;
constexpr qreal kRadius = 6.0;
constexpr int kInset = 2;  // the chosen segment sits this far inside the track
constexpr qreal kLightTrackOpacity = 0.06;
constexpr qreal kDarkTrackOpacity = 0.10;
constexpr qreal kFocusRingWidth = 2.0;
constexpr qreal kHairlineInset = 5.0 / kHeight;  // a hairline between two choices leaves this share free

QColor trackFill(const QPalette& colours, bool dark) {
    return QVColors::withAlpha(colours.color(QPalette::WindowText), dark ? kDarkTrackOpacity : kLightTrackOpacity);
}

// The words not chosen, in the secondary tone on the track: deepened as far as small words need on the track's
// tint over the window and over a card, where the dark card's lighter plate took them under 4.5:1.
QColor unchosenText(const QPalette& colours, bool dark) {
    QList<QColor> tracks;
    for (const QColor& surface : QList<QColor>{colours.color(QPalette::Window)} + QVColors::cardSurfaces(colours)) {
        tracks << QVColors::over(trackFill(colours, dark), surface);
    }
    return QVColors::legible(QVColors::tone(QVColors::Tone::secondary, colours), tracks, QVColors::kSmallTextContrast);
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

// A choice's symbol (where `symbols`) and words, without air.
int SegmentedPicker::contentWidth(int index, bool symbols) const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(m_choices.at(index));
    if (symbols && index < m_symbols.size()) {
        width += metrics.height() + grown(kSegmentSymbolGap);
    }
    return width;
}

int SegmentedPicker::neededWidth(int index) const {
    return contentWidth(index, showsSymbols()) + 2 * grown(kLeastSegmentPadding);
}

// A picker of the design's width always shows its symbols; one as wide as its page drops them where they
// would leave its words next to no air (the settings' five tabs at a large font), rather than crowd them.
bool SegmentedPicker::showsSymbols() const {
    return !m_symbols.isEmpty() && (m_width > 0 || width() >= wordsWidth(kSymbolsPadding, true));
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
    int widest = 0;
    for (int i = 0; i < m_choices.size(); ++i) {
        widest = std::max(widest, contentWidth(i, true) + 2 * grown(padding));
    }
    return widest * static_cast<int>(m_choices.size());
}

// Each segment with its own words (and `symbols`) and the design's `padding` beside them.
int SegmentedPicker::wordsWidth(int padding, bool symbols) const {
    int width = 0;
    for (int i = 0; i < m_choices.size(); ++i) {
        width += contentWidth(i, symbols) + 2 * grown(padding);
    }
    return width;
}

void SegmentedPicker::updateSize() {
    if (m_width > 0) {
        setFixedSize(sizeHint());
    } else {
        // It may narrow to where its words all but touch: with a larger desktop font the settings' five
        // tabs at their ease are wider than the page, which then ran off the window's side.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(wordsWidth(kLeastSegmentPadding, false));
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
    if (index < 0 || index >= m_choices.size()) {
        return {};
    }
    const int count = std::max<int>(1, static_cast<int>(m_choices.size()));
    if (m_width > 0) {
        const int left = width() * index / count;
        const int right = width() * (index + 1) / count;
        return {left, 0, right - left, height()};
    }
    // A picker as wide as its page gives each choice its words and an equal share of the rest as air, so
    // the longest words ("Sound & Mic") keep as much air to their edges as the shortest: equal segments
    // narrowed for a larger font left the longest all but touching theirs.
    const bool symbols = showsSymbols();
    int before = 0;
    int total = 0;
    for (int i = 0; i < m_choices.size(); ++i) {
        before += i < index ? contentWidth(i, symbols) : 0;
        total += contentWidth(i, symbols);
    }
    const int air = width() - total;
    const int left = before + air * index / count;
    const int right = before + contentWidth(index, symbols) + air * (index + 1) / count;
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
    const bool symbols = showsSymbols();
    const QColor unchosen = unchosenText(colours, dark);
    for (int i = 0; i < m_choices.size(); ++i) {
        QColor colour = i == m_current && enabled
                            ? chosenText(colours)
                            : (i == m_current ? QVColors::tone(QVColors::Tone::primary, colours) : unchosen);
        if (!enabled) {
            // At rest, the choice still shows: its words stay readable on their plate, the others recede.
            colour = i == m_current ? QVColors::tone(QVColors::Tone::primary, colours)
                                    : colours.color(QPalette::Disabled, QPalette::WindowText);
        }
        painter.setPen(colour);
        const QRect segment = segmentRect(i);
        if (!symbols || i >= m_symbols.size()) {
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
    // Only the keyboard's focus wears the ring: a click, or a Tab elsewhere in the window before it, does not
    // make a picker look focused beside others.
    if (m_keyboardFocus.showsRing(*this)) {
        painter.setPen(QPen(QVColors::accentForeground(colours), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

void SegmentedPicker::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_keyboardFocus.focusIn(*event);
    update();
}

void SegmentedPicker::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_keyboardFocus.focusOut(*event);
    update();
}

void SegmentedPicker::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_keyboardFocus.hidden();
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
