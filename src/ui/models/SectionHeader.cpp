#include "ui/models/SectionHeader.h"

#include "ui/common/TextLabel.h"
#include "ui/models/ModelBadge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SectionHeader::SectionHeader(const QString& title, const QString& subtitle, const QString& badge,
                             ModelPageColor badgeColor, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    m_title = new TextLabel(title, TextStyle::title3, QVColors::Tone::primary, this);
    m_title->setSystemFont(16, QFont::DemiBold);
    row->addWidget(m_title);
    m_badge = new ModelBadge(badge, badgeColor, ModelBadge::Kind::tinted, this);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    m_subtitle = new TextLabel(subtitle, TextStyle::callout, QVColors::Tone::secondary, this);
    m_subtitle->setSystemFont(12);
    column->addWidget(m_subtitle);
}

void SectionHeader::setHeader(const QString& title, const QString& subtitle, const QString& badge,
                              ModelPageColor badgeColor) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_badge->setBadge(badge, badgeColor);
}

QString SectionHeader::title() const {
    return m_title->text();
}

QString SectionHeader::subtitle() const {
    return m_subtitle->text();
}
