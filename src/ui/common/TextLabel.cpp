#include "ui/common/TextLabel.h"

#include <QEvent>

TextLabel::TextLabel(const QString& text, TextStyle style, QVColors::Tone tone, QWidget* parent)
    : QLabel(text, parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);  // shown texts include the user's own words: never interpret them as markup
    TextStyles::apply(this, style);
    applyColour();
}

void TextLabel::setTextStyle(TextStyle style) {
    TextStyles::apply(this, style);
}

void TextLabel::setSystemFont(int pixels, QFont::Weight weight, FontDesign design) {
    setFont(TextStyles::systemFont(pixels, weight, design));
}

void TextLabel::setTone(QVColors::Tone tone) {
    m_tone = tone;
    m_colour.reset();
    applyColour();
}

void TextLabel::setColour(const QColor& colour) {
    m_colour = colour;
    applyColour();
}

QColor TextLabel::textColour() const {
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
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
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        own.setColor(group, QPalette::WindowText, colour);
        own.setColor(group, QPalette::Text, colour);
    }
    setPalette(own);
    m_applying = false;
}
