#include "ui/settings/SettingsSection.h"

#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSectionHeader.h"

#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString& id, const QString& title, const QString& symbol,
                                 const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      m_layout(new QVBoxLayout(this)),
      m_header(new SettingsSectionHeader(title, symbol, subtitle, this)),
      m_card(new SettingsCard(this)) {
    setObjectName(id);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_card);
}

QVBoxLayout* SettingsSection::content() const {
    return m_card->column();
}
