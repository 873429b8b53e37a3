#include "ui/settings/SoftwareUpdatesSection.h"

#include "ui/common/TextLabel.h"
#include "updates/CheckForUpdatesAction.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The update check's button, following the shared updater through the menus' action.
QPushButton* checkForUpdatesButton() {
    auto* button = new QPushButton(QStringLiteral("Check for Updates..."));
    auto* action = new CheckForUpdatesAction(button);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

}  // namespace

SoftwareUpdatesSection::SoftwareUpdatesSection(QWidget* parent)
    : SettingsSection(QStringLiteral("softwareUpdates"), QStringLiteral("Software Updates"),
                      QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Keep Quelvox up to date"), parent),
      m_check(checkForUpdatesButton()) {
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new TextLabel(QStringLiteral("Updates are checked automatically"), TextStyle::caption,
                                 QVColors::Tone::secondary),
                   0, Qt::AlignVCenter);
    content()->addLayout(row);
}
