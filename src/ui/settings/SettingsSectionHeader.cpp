#include "ui/settings/SettingsSectionHeader.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 4;
constexpr int kHeaderSymbolGap = 6;
}  // namespace

SettingsSectionHeader::SettingsSectionHeader(const QString& title, const QString& symbol, const QString& subtitle,
                                             QWidget* parent)
    : QWidget(parent),
      m_symbol(new SymbolView(symbol, TextStyle::title3, this)),
      m_title(new TextLabel(title, TextStyle::title3, QVColors::Tone::primary, this)),
      m_subtitle(new TextLabel(subtitle, TextStyle::caption, QVColors::Tone::secondary, this)) {
    m_title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(kHeaderSymbolGap);
    titleRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addLayout(titleRow);
    column->addWidget(m_subtitle);
}

void SettingsSectionHeader::setTitleColour(const QColor& colour) {
    m_symbol->setColour(colour);
    m_title->setColour(colour);
}

QString SettingsSectionHeader::title() const {
    return m_title->text();
}

QString SettingsSectionHeader::subtitle() const {
    return m_subtitle->text();
}
