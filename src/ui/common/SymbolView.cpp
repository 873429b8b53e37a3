#include "ui/common/SymbolView.h"

#include "ui/common/Symbol.h"

#include <QPainter>

SymbolView::SymbolView(const QString& name, int size, QWidget* parent) : QWidget(parent), m_name(name), m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // a symbol is decoration: its button or row gets the click
}

SymbolView::SymbolView(const QString& name, TextStyle style, QWidget* parent)
    : SymbolView(name, TextStyles::designPixels(style), parent) {}

int SymbolView::shownSize() const {
    return TextStyles::scaled(m_size);
}

void SymbolView::setName(const QString& name) {
    if (name == m_name) {
        return;
    }
    m_name = name;
    update();
}

void SymbolView::setSymbolSize(int size) {
    if (size == m_size) {
        return;
    }
    m_size = size;
    updateGeometry();
    update();
}

QColor SymbolView::colour() const {
    return m_colour ? *m_colour : QVColors::tone(m_tone, palette());
}

void SymbolView::setTone(QVColors::Tone tone) {
    m_tone = tone;
    m_colour.reset();
    update();
}

void SymbolView::setColour(const QColor& colour) {
    m_colour = colour;
    update();
}

QSize SymbolView::sizeHint() const {
    return {shownSize(), shownSize()};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Symbol::paint(painter, m_name, QRectF(rect()), colour());
}
