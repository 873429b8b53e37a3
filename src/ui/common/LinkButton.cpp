#include "ui/common/LinkButton.h"

#include "ui/common/ControlMetrics.h"
#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"

#include <QPainter>

#include <algorithm>

namespace {

// A pressed button's words, a little fainter until it is let go.
constexpr qreal kPressedOpacity = 0.7;
// Room above and below an action's symbol and words, for an easier target.
constexpr int kActionPadding = 2;
// A link that leaves the application ends its words with this arrow, which is drawn as our symbol, as
// large as the words' letters: the font's own glyph is a speck that does not grow with them.
constexpr QChar kLeavesMark(0x2197);

// The words drawn as words: all but a trailing arrow.
QString drawnWords(const QString& text) {
    return text.endsWith(kLeavesMark) ? text.chopped(1) : text;
}

}  // namespace

LinkButton::LinkButton(TextStyle style, QWidget* parent) : QAbstractButton(parent) {
    TextStyles::apply(this, style);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

LinkButton::LinkButton(const QString& text, const QUrl& url, TextStyle style, QWidget* parent)
    : LinkButton(style, parent) {
    m_url = url;
    m_colour = [](const QPalette& palette) { return QVColors::accentForeground(palette); };
    setText(text);
    setToolTip(url.toString());
    connect(this, &QAbstractButton::clicked, this, [this] { LinkOpener::open(m_url); });
}

LinkButton::LinkButton(const QString& symbol, const QString& text, Colour colour, TextStyle style, QWidget* parent)
    : LinkButton(style, parent) {
    setContent(symbol, text, std::move(colour));
}

void LinkButton::setContent(const QString& symbol, const QString& text, Colour colour) {
    m_previous = Content{m_symbol, this->text(), m_colour};
    m_symbol = symbol;
    m_colour = std::move(colour);
    setText(text);
    updateGeometry();
    update();
}

void LinkButton::setCrossFade(double progress) {
    m_crossFade = progress;
    update();
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int words = metrics.horizontalAdvance(drawnWords(text())) + 2 + trailingMarkSide(text());
    if (m_symbol.isEmpty()) {
        return {words, metrics.height()};
    }
    return {font().pixelSize() + kSymbolGap + words, metrics.height() + 2 * kActionPadding};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double fade = std::clamp(m_crossFade, 0.0, 1.0);
    if (fade < 1.0 && m_previous.colour) {
        paintContent(painter, m_previous, 1.0 - fade);
    }
    paintContent(painter, Content{m_symbol, text(), m_colour}, fade);
}

void LinkButton::paintContent(QPainter& painter, const Content& content, double opacity) {
    if (opacity <= 0.0) {
        return;
    }
    painter.setOpacity(opacity);
    QColor colour = content.colour(palette());
    if (isDown()) {
        colour = QVColors::faded(colour, kPressedOpacity);
    }
    QRect words = rect();
    if (!content.symbol.isEmpty()) {
        const int size = font().pixelSize();
        Symbol::paint(painter, content.symbol, QRectF(0, (height() - size) / 2.0, size, size), colour);
        words.setLeft(size + kSymbolGap);
    }
    QFont face = font();
    face.setUnderline(underMouse() || hasFocus());
    painter.setFont(face);
    painter.setPen(colour);
    const QString drawn = drawnWords(content.text);
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, drawn);
    if (const int side = trailingMarkSide(content.text); side > 0) {
        const QFontMetrics metrics(font());
        // On the words' line: its foot on their baseline, as tall as a capital and a little more.
        const qreal baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
        const qreal left = words.left() + metrics.horizontalAdvance(drawn);
        Symbol::paint(painter, QStringLiteral("arrow.up.right"), QRectF(left, baseline - side * 0.85, side, side),
                      colour);
    }
}

int LinkButton::trailingMarkSide(const QString& text) const {
    return text.endsWith(kLeavesMark) ? ControlMetrics::pixelsOf(font()) : 0;
}
