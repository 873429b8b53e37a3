#include "ui/main/SettingsPlaceholderPage.h"

#include "ui/common/ActionText.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

SettingsPlaceholderPage::SettingsPlaceholderPage(SettingsTab tab, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_title(new TextLabel(QString(), TextStyle::title1, QVColors::Tone::primary, this)) {
    auto* picker = new QHBoxLayout;
    picker->setSpacing(6);
    picker->addStretch();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const SettingsTab each : SettingsTabs::allCases()) {
        auto* button = new QToolButton(this);
        button->setText(ActionText::literal(SettingsTabs::title(each)));
        button->setIcon(Symbol::icon(SettingsTabs::symbolName(each), QVColors::tone(QVColors::Tone::primary)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        group->addButton(button);
        picker->addWidget(button);
        m_buttons[each] = button;
        connect(button, &QToolButton::clicked, this, [this, each] { showTab(each); });
    }
    picker->addStretch();

    auto* icon = new SymbolView(QStringLiteral("gearshape.fill"), 44, this);
    icon->setTone(QVColors::Tone::tertiary);
    m_title->setAlignment(Qt::AlignCenter);
    auto* line = new TextLabel(QStringLiteral("These settings arrive with a later update."), TextStyle::body,
                               QVColors::Tone::secondary, this);
    line->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addLayout(picker);
    layout->addStretch(3);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addStretch(4);
    showTab(tab);
}

void SettingsPlaceholderPage::showTab(SettingsTab tab) {
    m_tab = tab;
    m_buttons.at(tab)->setChecked(true);
    m_title->setText(SettingsTabs::title(tab));
}
