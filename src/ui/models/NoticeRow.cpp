/*
 * Lays a symbol beside a wrapping text and keeps no state of its own: the text and the colour are
 * read back from the label.
 */
#include "ui/models/NoticeRow.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>

namespace {
constexpr int kSpacing = 4;
}  // namespace

NoticeRow::NoticeRow(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent),
      m_symbol(new SymbolView(symbol, TextStyle::footnote, this)),
      m_label(new TextLabel(text, TextStyle::footnote, QVColors::Tone::primary, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_label->setWordWrap(true);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    // The stretch gives the text all the width the symbol leaves, and the text wraps within that.
    layout->addWidget(m_label, 1);
}

void NoticeRow::setNotice(const QString& symbol, const QString& text) {
    m_symbol->setName(symbol);
    m_label->setText(text);
}

void NoticeRow::setText(const QString& text) {
    m_label->setText(text);
}

void NoticeRow::setTone(QVColors::Tone tone) {
    m_symbol->setTone(tone);
    m_label->setTone(tone);
}

void NoticeRow::setColour(const QColor& colour) {
    m_symbol->setColour(colour);
    m_label->setColour(colour);
}

QString NoticeRow::text() const {
    return m_label->text();
}

// setTone and setColour reach both children alike, so the label can answer for the row.
QColor NoticeRow::colour() const {
    return m_label->textColour();
}
