#include "ui/history/MetadataCard.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadius = 12;
constexpr int kPadding = 16;
constexpr int kSpacing = 4;

}  // namespace

MetadataCard::MetadataCard(const QString& title, const QString& value, const QString& icon, QWidget* parent)
    : RoundedPanel(kRadius, halfControlBackground(), parent),
      m_icon(icon),
      m_title(new TextLabel(title, TextStyle::caption, QVColors::Tone::secondary)),
      m_value(new TextLabel(value, TextStyle::body)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(kSpacing);
    auto* symbol = new SymbolView(icon, TextStyle::caption);
    symbol->setTone(QVColors::Tone::secondary);
    heading->addWidget(symbol);
    heading->addWidget(m_title);
    heading->addStretch(1);
    column->addLayout(heading);
    m_value->setSystemFont(kValuePixels, QFont::DemiBold);
    column->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString MetadataCard::title() const {
    return m_title->text();
}

QString MetadataCard::value() const {
    return m_value->text();
}

void MetadataCard::setValue(const QString& value) {
    if (m_value->text() != value) {
        m_value->setText(value);
    }
}
