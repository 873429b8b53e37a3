#include "ui/settings/HelpSection.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/Divider.h"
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

    // The help: the troubleshooting steps live with the permissions they are mostly about.
    content()->addWidget(new Divider);
    auto* help = new SettingsActionRow(QStringLiteral("Troubleshooting"),
                                       QStringLiteral("Steps for a microphone that is not heard or text that does not "
                                                      "appear, on the Permissions tab"),
                                       QStringLiteral("Show"));
    m_troubleshooting = help->button();
    m_troubleshooting->setObjectName(QStringLiteral("showTroubleshooting"));
    content()->addWidget(help);
    connect(m_troubleshooting, &QPushButton::clicked, this, &HelpSection::troubleshootingRequested);
}
