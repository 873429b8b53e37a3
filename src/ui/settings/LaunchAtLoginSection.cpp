#include "ui/settings/LaunchAtLoginSection.h"

#include "core/NotificationManager.h"
#include "platform/base/Logging.h"
#include "platform/desktop/LoginItem.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcLaunchAtLogin, "Settings")

namespace {
// Long enough to read a sentence that names a folder.
constexpr double kProblemNoteSeconds = 8.0;
}  // namespace

LaunchAtLoginSection::LaunchAtLoginSection(LoginItem& loginItem, QWidget* parent)
    : SettingsSection(QStringLiteral("launchAtLogin"), QStringLiteral("Startup"), QStringLiteral("power"),
                      QStringLiteral("Control whether the app starts when you log in"), parent),
      m_loginItem(loginItem),
      m_toggle(new SettingsToggleRow(QStringLiteral("Open at Login"),
                                     QStringLiteral("Automatically start Quelvox when you log in to your computer"))) {
    m_toggle->setObjectName(QStringLiteral("openAtLogin"));
    content()->addWidget(m_toggle);
    connect(m_toggle->checkBox(), &QCheckBox::clicked, this, [this](bool on) {
        const LoginItem::Change change = m_loginItem.setEnabled(on);
        if (!change) {
            qCWarning(lcLaunchAtLogin) << "the autostart entry could not be" << (on ? "written" : "removed");
            // Said on screen: a switch that only flips back leaves the user guessing.
            NotificationManager::shared().showNotification(change.problem, NotificationType::warning,
                                                           kProblemNoteSeconds);
        }
        showState();
    });
    showState();
}

void LaunchAtLoginSection::showEvent(QShowEvent* event) {
    SettingsSection::showEvent(event);
    showState();
}

void LaunchAtLoginSection::showState() {
    const QSignalBlocker quiet(m_toggle->checkBox());
    m_toggle->checkBox()->setChecked(m_loginItem.isEnabled());
}
