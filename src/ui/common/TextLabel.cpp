/*
 * Keeps a label's colour, cut and line balance in step with its palette, text and width. The
 * colour setters store their choice and end in applyColour, which turns it into a palette and is
 * run again by changeEvent when the palette or parent changes. Elision is never stored: painting,
 * isElided and the tooltip check work the cut text out from the current width through
 * displayedText. Balancing writes its result into the contents margins, which textRect respects
 * and minimumSizeHint takes out again.
 */
#include "ui/common/TextLabel.h"

#include "ui/common/BalancedLines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

TextLabel::TextLabel(const QString& text, TextStyle style, QVColors::Tone tone, QWidget* parent)
    : QLabel(text, parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);  // shown texts include the user's own words: never interpret them as markup
    // Our colour goes to WindowText. Without a role of its own a label inherits its parent's background
    // role, and inside a button that makes it draw in ButtonText, ignoring its tone or colour.
    setForegroundRole(QPalette::WindowText);
    TextStyles::apply(this, style);
    applyColour();
}

void TextLabel::setTextStyle(TextStyle style) {
    TextStyles::apply(this, style);
}

void TextLabel::setTextStyle(TextStyle style, QFont::Weight weight, FontDesign design) {
    setFont(TextStyles::font(style, weight, design));
}

void TextLabel::setSystemFont(int pixels, QFont::Weight weight, FontDesign design) {
    setFont(TextStyles::systemFont(pixels, weight, design));
}

void TextLabel::setTone(QVColors::Tone tone) {
    m_tone = tone;
    // A fixed colour wins over the tone in applyColour, so it has to go or the new tone would not
    // show.
    m_colour.reset();
    applyColour();
}

void TextLabel::setColour(const QColor& colour) {
    m_colour = colour;
    applyColour();
}

void TextLabel::setReadableWhenDisabled(bool readable) {
    m_readableWhenDisabled = readable;
    applyColour();
}

QColor TextLabel::textColour() const {
    // The Active group holds the tone or colour whatever the label's state, so a disabled label
    // reports it too, not the greyed shade it may be drawn in.
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void TextLabel::setElideMode(Qt::TextElideMode mode) {
    if (mode == m_elideMode) {
        return;
    }
    m_elideMode = mode;
    // minimumSizeHint depends on the mode, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QRect TextLabel::textRect() const {
    const int inset = margin();
    return contentsRect().adjusted(inset, inset, -inset, -inset);
}

QString TextLabel::displayedText() const {
    if (m_elideMode == Qt::ElideNone) {
        return text();
    }
    return fontMetrics().elidedText(text(), m_elideMode, textRect().width());
}

bool TextLabel::isElided() const {
    return displayedText() != text();
}

QSize TextLabel::minimumSizeHint() const {
    QSize minimum = QLabel::minimumSizeHint();
    if (m_balanced) {
        // The balancing margins are the label's own choice at its width, no room it asks for.
        minimum.setWidth(std::max(0, minimum.width() - contentsMargins().left() - contentsMargins().right()));
    }
    if (m_elideMode != Qt::ElideNone && !text().isEmpty()) {
        // Room for the ellipsis alone: the rest is given up before the label overflows.
        const int frame = contentsMargins().left() + contentsMargins().right() + 2 * margin();
        // The smaller width wins, so a text narrower than an ellipsis does not ask for more than
        // it needs.
        minimum.setWidth(std::min(minimum.width(), fontMetrics().horizontalAdvance(QChar(0x2026)) + frame));
    }
    return minimum;
}

void TextLabel::setBalancedWrap(bool balanced) {
    m_balanced = balanced;
    if (!balanced) {
        // balanceLines returns early once balancing is off, so the margins it left are cleared
        // here.
        setContentsMargins(0, 0, 0, 0);
    }
    balanceLines();
}

// QLabel::setText is not virtual: a call through a QLabel pointer changes the text without
// balancing its lines again.
void TextLabel::setText(const QString& text) {
    QLabel::setText(text);
    balanceLines();
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    balanceLines();
}

void TextLabel::balanceLines() {
    if (!m_balanced || !wordWrap() || width() <= 0) {
        return;
    }
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    const int full = width();
    const int side = (full - BalancedLines::width(font(), text(), full, rich)) / 2;
    if (contentsMargins() != QMargins(side, 0, side, 0)) {
        setContentsMargins(side, 0, side, 0);
    }
}

bool TextLabel::event(QEvent* event) {
    // A tooltip set on the label goes first, and a text shown whole falls through to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (m_elideMode == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // Left and right swap in a right-to-left layout, unless the alignment is absolute.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), static_cast<int>(align), palette(), isEnabled(), displayedText(),
                          foregroundRole());
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // setPalette in applyColour sends a PaletteChange back here before it returns; without the
    // flag the two would keep calling each other.
    if (!m_applying && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
        applyColour();
    }
}

void TextLabel::applyColour() {
    // The tone comes from the palette this label would have without our override.
    const QPalette inherited = parentWidget() != nullptr ? parentWidget()->palette() : QPalette();
    const QColor colour = m_colour ? *m_colour : QVColors::tone(m_tone, inherited);
    QPalette own = palette();
    m_applying = true;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool keep = group != QPalette::Disabled || m_readableWhenDisabled;
        // Active and Inactive take the colour in either case; the disabled group falls back to the
        // parent's disabled text colour unless the label must stay readable.
        const QColor shown = keep ? colour : inherited.color(QPalette::Disabled, QPalette::WindowText);
        own.setColor(group, QPalette::WindowText, shown);
        own.setColor(group, QPalette::Text, shown);
    }
    setPalette(own);
    m_applying = false;
}
