#include "ui/settings/AppProfilesSection.h"

#include "insertion/AppProfileManager.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AppProfileList.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSectionHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kListInset = 4;
}  // namespace

AppProfilesSection::AppProfilesSection(AppProfileManager& manager, QWidget* parent)
    : QWidget(parent),
      m_manager(manager),
      m_listCard(new SettingsCard),
      m_list(new AppProfileList(manager)),
      m_emptyCard(new SettingsCard) {
    setObjectName(QStringLiteral("appProfiles"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsSection::kSpacing);
    column->addWidget(new SettingsSectionHeader(
        QStringLiteral("App Profiles"), QStringLiteral("app.badge.checkmark"),
        QStringLiteral("Customize transcription behavior per app. Record in any app to see it here.")));

    m_listCard->setInsets(0, kListInset);
    m_listCard->column()->setSpacing(0);
    m_listCard->column()->addWidget(m_list);
    column->addWidget(m_listCard);

    m_emptyCard->setObjectName(QStringLiteral("noAppsCard"));
    auto* emptyRow = new QHBoxLayout;
    emptyRow->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("info.circle"), TextStyle::body);
    symbol->setTone(QVColors::Tone::secondary);
    auto* note =
        new TextLabel(QStringLiteral("No apps detected yet. Start a recording in any app and it will appear here."),
                      TextStyle::caption, QVColors::Tone::secondary);
    note->setWordWrap(true);
    emptyRow->addWidget(symbol, 0, Qt::AlignVCenter);
    emptyRow->addWidget(note, 1, Qt::AlignVCenter);
    m_emptyCard->column()->addLayout(emptyRow);
    column->addWidget(m_emptyCard);

    connect(&m_manager, &AppProfileManager::knownAppsChanged, this, &AppProfilesSection::refresh);
    refresh();
}

bool AppProfilesSection::showsEmptyCard() const {
    return !m_emptyCard->isHidden();
}

void AppProfilesSection::refresh() {
    const bool empty = m_manager.knownApps().isEmpty();
    m_listCard->setVisible(!empty);
    m_emptyCard->setVisible(empty);
}
