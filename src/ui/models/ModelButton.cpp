/*
 * Paints a push button by hand: a rounded plate, the focus ring, then a symbol and label centred
 * as one group. Clicks and keyboard handling stay with QPushButton; the code here replaces its
 * drawing and size, and keeps a hover flag that changes the plate. sizeHint() and paintEvent()
 * both measure with m_font and grow the symbol's gap through designPixelsOf(), so they must stay
 * in step or the label loses its margins.
 */
#include "ui/models/ModelButton.h"

#include "ui/common/Appearance.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelPageColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kHorizontalPadding = 8;
constexpr int kHeight = 22;
constexpr int kButtonSymbolSpacing = 4;
constexpr qreal kButtonRadius = 6;

// The size `font` was designed at: its pixels at the design's scale. The button's room around its words
// grows in step with them from there.
int designPixelsOf(const QFont& font) {
    // With a scale of 1.25, a font of 15 pixels gives 15 / 1.25 = 12. The floor of 1 keeps a tiny
    // font from rounding to a design size of 0.
    return std::max(1, qRound(ControlMetrics::pixelsOf(font) / TextStyles::scale()));
}

}  // namespace

ModelButton::ModelButton(const QString& text, const QString& symbol, QFont font, Style style,
                         std::optional<ModelPageColor> tint, QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_font(std::move(font)), m_style(style), m_tint(tint) {
    // The widget's own font is set to match, but measuring and painting read m_font, so a later
    // setFont() alone would not change how the label is drawn.
    setFont(m_font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QColor ModelButton::tintColour() const {
    return m_tint ? ModelPageColors::color(*m_tint, palette()) : QVColors::accent(palette());
}

QSize ModelButton::sizeHint() const {
    const QFontMetrics metrics(m_font);
    const int design = designPixelsOf(m_font);
    int width = metrics.horizontalAdvance(text()) + 2 * ControlMetrics::grown(kHorizontalPadding, m_font, design);
    if (!m_symbol.isEmpty()) {
        width += ControlMetrics::pixelsOf(m_font) + ControlMetrics::grown(kButtonSymbolSpacing, m_font, design);
    }
    return {width, ControlMetrics::height(kHeight, m_font, design)};
}

void ModelButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ModelButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ModelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the one-pixel outline fills the edge pixels and is not
    // blurred across two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(box, kButtonRadius, kButtonRadius);
    const bool dark = Appearance::isDark(palette());

    QColor ink;
    if (m_style == Style::prominent) {
        // A deep fill under white text; the accent (Highlight) is deep enough in both appearances.
        QColor fill = m_tint ? ModelPageColors::solid(*m_tint) : QVColors::accent(palette());
        if (isDown()) {
            fill = fill.darker(115);
        } else if (m_hovered) {
            fill = fill.lighter(106);
        }
        painter.fillPath(plate, isEnabled() ? fill : QVColors::withAlpha(fill, 0.4));
        // Chosen after the pressed or hovered change, so the text fits the shade in use, and from
        // the opaque fill even when the plate is drawn at 0.4.
        ink = QVColors::textOn(fill);
    } else {
        const QColor base = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        const qreal plateAlpha = isDown() ? 0.16 : (m_hovered ? 0.10 : 0.06);
        painter.fillPath(plate, QVColors::withAlpha(base, plateAlpha));
        // The edge of a control at 3:1, as every bordered button's; the soft plate is only its face.
        painter.setPen(QPen(QVColors::controlEdge(palette()), 1.0));
        painter.drawPath(plate);
        ink = m_tint ? tintColour() : QVColors::tone(QVColors::Tone::primary, palette());
    }
    if (!isEnabled()) {
        ink = QVColors::faded(ink, 0.5);
    }
    if (hasFocus()) {
        const QColor ring = m_style == Style::prominent ? QuelvoxStyle::focusRingOnFillColor(palette())
                                                        : QuelvoxStyle::focusRingColor(palette());
        painter.setPen(QPen(ring, 2.0));
        painter.drawPath(plate);
    }

    const QFontMetrics metrics(m_font);
    const int symbolSize = ControlMetrics::pixelsOf(m_font);
    const int spacing = ControlMetrics::grown(kButtonSymbolSpacing, m_font, designPixelsOf(m_font));
    // For a 50-pixel label, a 12-pixel symbol and a 4-pixel gap the group is 66 wide; in a
    // 100-pixel button it starts at 17 and the label at 33.
    const int contentWidth = metrics.horizontalAdvance(text()) + (m_symbol.isEmpty() ? 0 : symbolSize + spacing);
    qreal x = (width() - contentWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        Symbol::paint(painter, m_symbol, QRectF(x, (height() - symbolSize) / 2.0, symbolSize, symbolSize), ink);
        x += symbolSize + spacing;
    }
    painter.setFont(m_font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
