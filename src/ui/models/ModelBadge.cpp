/*
 * Draws a short text, with a symbol before it if one is set, centred on a capsule in one of two
 * looks. sizeHint() measures the same font, padding and symbol room that paintEvent() later lays
 * out, so a change to one must be made in the other. For the tinted look ink() works out a text
 * colour that reads on the faint plate. Colours are taken from the palette at each call and are
 * not stored.
 */
#include "ui/models/ModelBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelPageColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by paintEvent(), which paints the plate, and ink(), which checks contrast against it:
// with two different values the text would be matched to a plate that is not there.
constexpr qreal kTintOpacity = 0.12;
constexpr int kSymbolSpacing = 4;
constexpr int kSymbolPixels = 11;
// The colour's text, moved toward the window's text as little as it takes to read at 4.5:1 on each of
// `plates`: the bright shades of the dark appearance stand out less from their own tint.
QColor readableInk(const QColor& colour, const QList<QColor>& plates, const QPalette& palette) {
    QColor text = palette.color(QPalette::WindowText);
    text.setAlpha(255);
    return QVColors::deepened(colour, plates, text, QVColors::kTextContrast + QVColors::kRoundingMargin);
}

}  // namespace

ModelBadge::ModelBadge(const QString& text, ModelPageColor color, Kind kind, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color), m_kind(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ModelBadge::setBadge(const QString& text, ModelPageColor color) {
    m_text = text;
    m_color = color;
    setAccessibleName(text);
    // The text decides the width, so the layout has to measure again; a repaint alone would keep
    // the old size.
    updateGeometry();
    update();
}

void ModelBadge::setSymbol(const QString& name) {
    m_symbol = name;
    updateGeometry();
    update();
}

QFont ModelBadge::textFont() const {
    return m_kind == Kind::filled ? TextStyles::systemFont(11, QFont::Bold)
                                  : TextStyles::systemFont(10, QFont::DemiBold);
}

int ModelBadge::horizontalPadding() const {
    return TextStyles::scaled(m_kind == Kind::filled ? 10 : 8);
}

QSize ModelBadge::sizeHint() const {
    const QFontMetrics metrics(textFont());
    const int vertical = TextStyles::scaled(m_kind == Kind::filled ? 4 : 3);
    int width = metrics.horizontalAdvance(m_text);
    if (!m_symbol.isEmpty()) {
        // At a scale of 1 a symbol adds 11 + 4 = 15 pixels; paintEvent() moves the text by the
        // same sum.
        width += TextStyles::scaled(kSymbolPixels) + TextStyles::scaled(kSymbolSpacing);
    }
    return {width + 2 * horizontalPadding(), metrics.height() + 2 * vertical};
}

QColor ModelBadge::ink() const {
    if (m_kind == Kind::filled) {
        return QVColors::textOn(ModelPageColors::solid(m_color));
    }
    // The tint over what a badge stands on: a section's window or a card's plate.
    const QColor tint = QVColors::withAlpha(ModelPageColors::fill(m_color, palette()), kTintOpacity);
    // A badge does not know which surface it stands on, so the tint is laid over each card surface
    // and the window, and the ink is worked out against all the results.
    QList<QColor> surfaces = QVColors::cardSurfaces(palette());
    surfaces << palette().color(QPalette::Window);
    QList<QColor> plates;
    for (const QColor& surface : surfaces) {
        plates << QVColors::over(tint, surface);
    }
    return readableInk(ModelPageColors::color(m_color, palette()), plates, palette());
}

void ModelBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool filled = m_kind == Kind::filled;
    const QColor plate = filled ? ModelPageColors::solid(m_color)
                                : QVColors::withAlpha(ModelPageColors::fill(m_color, palette()), kTintOpacity);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, plate);

    const QColor ink = this->ink();
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    // At the hinted width the first term is 0 and the content starts at the padding. A wider badge
    // splits the extra room evenly: 10 pixels more move the content 5 to the right.
    qreal x = (box.width() - sizeHint().width()) / 2 + horizontalPadding();
    if (!m_symbol.isEmpty()) {
        const int symbol = TextStyles::scaled(kSymbolPixels);
        Symbol::paint(painter, m_symbol, QRectF(x, (box.height() - symbol) / 2, symbol, symbol), ink);
        x += symbol + TextStyles::scaled(kSymbolSpacing);
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(m_text) + 1, box.height()), Qt::AlignVCenter, m_text);
}
