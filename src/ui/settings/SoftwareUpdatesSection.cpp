#include "ui/settings/SoftwareUpdatesSection.h"

#include "ui/common/TextLabel.h"
#include "updates/CheckForUpdatesView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SoftwareUpdatesSection::SoftwareUpdatesSection(AppUpdaterController& updater, QWidget* parent)
    : SettingsSection(QStringLiteral("softwareUpdates"), QStringLiteral("Software Updates"),
                      QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Keep Quelvox up to date"), parent),
      m_check(new CheckForUpdatesView(updater)) {
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new TextLabel(QStringLiteral("Updates are checked automatically"), TextStyle::caption,
                                 QVColors::Tone::secondary),
                   0, Qt::AlignVCenter);
    content()->addLayout(row);
}
