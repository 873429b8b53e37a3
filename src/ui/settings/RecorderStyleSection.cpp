/*
 * Builds the settings card with three switches, one for each recording indicator, and a button
 * that resets the floating recorder's place. The switches hold no state of their own: each reads
 * its value from the dictation controller, writes a click back through the controller's setter and
 * reads again when the controller reports a change. The reset goes another way, through the stored
 * defaults and an application-wide notification, so this section needs no pointer to the recorder
 * panel.
 */
#include "ui/settings/RecorderStyleSection.h"

#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "indicators/MiniRecorderPanel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/TextStyle.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

RecorderStyleSection::RecorderStyleSection(TranscriptionState& state, UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("recorderStyle"), QStringLiteral("Recorder Style"),
                      QStringLiteral("rectangle.inset.filled.and.person.filled"),
                      QStringLiteral("How the recording interface appears on your screen"), parent),
      m_floating(new SettingsToggleRow(QStringLiteral("Floating Window"),
                                       QStringLiteral("A draggable recorder you can reposition anywhere on screen"))),
      m_strip(new SettingsToggleRow(QStringLiteral("Top Strip"),
                                    QStringLiteral("A slim bar at the top center of the screen"))),
      m_tray(new SettingsToggleRow(QStringLiteral("Tray Icon"),
                                   QStringLiteral("Live waveform visualization directly in the system tray"))),
      m_resetPosition(new QPushButton(QStringLiteral("Reset Position"))) {
    m_floating->setObjectName(QStringLiteral("floatingWindow"));
    m_strip->setObjectName(QStringLiteral("topStrip"));
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_resetPosition->setObjectName(QStringLiteral("resetPosition"));
    TextStyles::apply(m_resetPosition, TextStyle::caption);
    // Shown and working whether the floating recorder is on or off.
    m_floating->addToExplanationLine(m_resetPosition);
    content()->addWidget(m_floating);
    content()->addWidget(m_strip);
    content()->addWidget(m_tray);

    // The binding takes its source as a pointer, and the lambdas copy that pointer, so the
    // controller has to outlive these check boxes.
    TranscriptionState* controller = &state;
    SettingBinding::bindCheckBox(
        m_floating->checkBox(), controller, &TranscriptionState::isFloatingRecorderEnabledChanged,
        [controller] { return controller->isFloatingRecorderEnabled(); },
        [controller](bool on) { controller->setFloatingRecorderEnabled(on); });
    // The Top Strip row is driven by the controller's notch recorder property, and the Tray Icon
    // row below by its menu bar recorder property.
    SettingBinding::bindCheckBox(
        m_strip->checkBox(), controller, &TranscriptionState::isNotchRecorderEnabledChanged,
        [controller] { return controller->isNotchRecorderEnabled(); },
        [controller](bool on) { controller->setNotchRecorderEnabled(on); });
    SettingBinding::bindCheckBox(
        m_tray->checkBox(), controller, &TranscriptionState::isMenuBarRecorderEnabledChanged,
        [controller] { return controller->isMenuBarRecorderEnabled(); },
        [controller](bool on) { controller->setMenuBarRecorderEnabled(on); });

    // The defaults are captured by reference and must outlive the section; the connection itself
    // ends with it.
    connect(m_resetPosition, &QPushButton::clicked, this, [&defaults] {
        // The stored frame goes first, so that whoever answers the notification by reading the key
        // no longer finds the old position.
        defaults.remove(QString::fromLatin1(MiniRecorderPanel::kFrameKey));
        NotificationCenter::defaultCenter().post(AppNotifications::resetFloatingRecorderPosition);
    });
}
