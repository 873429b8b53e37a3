#include "ui/common/ReadFailureNote.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {

constexpr int kSymbolPixels = 12;
constexpr int kSpacing = 5;

}  // namespace

ReadFailureNote::ReadFailureNote(const QString& text, QWidget* parent)
    : QWidget(parent),
      m_symbol(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), kSymbolPixels, this)),
      m_text(new TextLabel(text, TextStyle::caption, QVColors::Tone::secondary, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->addStretch(1);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    applyColours();
    hide();
}

QString ReadFailureNote::text() const {
    return m_text->text();
}

void ReadFailureNote::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColours();
    }
}

void ReadFailureNote::applyColours() {
    m_symbol->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
}
