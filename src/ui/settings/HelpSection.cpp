#include "ui/settings/HelpSection.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "ui/settings/SettingsActionRow.h"

#include <QPushButton>
#include <QVBoxLayout>

HelpSection::HelpSection(UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QString(), QStringLiteral("Help"), QStringLiteral("questionmark.circle"),
                      QStringLiteral("Revisit the setup guide or get help"), parent) {
    auto* row = SettingsActionRow::rerunSetupGuide();
    m_rerun = row->button();
    m_rerun->setObjectName(QStringLiteral("rerunSetupGuide"));
    content()->addWidget(row);
    connect(m_rerun, &QPushButton::clicked, this,
            [&defaults] { defaults.setBool(SettingsKeys::hasCompletedOnboarding, false); });
}
