#include "ui/settings/KeyboardDevicesRow.h"

#include "platform/desktop/DesktopRoutes.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/CommandLine.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QEvent>
#include <QVBoxLayout>

KeyboardDevicesRow::KeyboardDevicesRow(UserDefaults& defaults, DesktopRoutes& routes, QWidget* parent)
    : QWidget(parent), m_routes(routes) {
    setObjectName(QStringLiteral("keyboardDevicesRow"));
    m_toggle = new SettingsToggleRow(
        QStringLiteral("Use Keyboard Devices"),
        QStringLiteral("Reads your keyboards directly, so that even a single-key hotkey such as Right Control "
                       "works over every window on Wayland. Only the hotkeys and shortcuts are looked at."));
    m_toggle->setObjectName(QStringLiteral("useKeyboardDevices"));
    SettingBinding::bindCheckBox(m_toggle->checkBox(), defaults, InputRoute::kUseKeyboardDevicesKey);
    // The same advice as the tray popup's, with the command on a line of its own to select or copy.
    m_accessNote = new TextLabel(
        QStringLiteral("No access to keyboard devices: add yourself to the input group with this command in a "
                       "terminal, then log out and back in."),
        TextStyle::caption);
    m_accessNote->setObjectName(QStringLiteral("keyboardDevicesAccess"));
    m_accessNote->setWordWrap(true);
    m_accessCommand = new CommandLine(InputRoute::kJoinInputGroup, TextStyle::caption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_toggle);
    auto* note = new QVBoxLayout;
    note->setContentsMargins(SettingsToggleRow::kExplanationIndent, 0, 0, 0);
    note->setSpacing(4);
    note->addWidget(m_accessNote);
    note->addWidget(m_accessCommand);
    column->addLayout(note);
    connect(&m_routes, &DesktopRoutes::keyRouteChanged, this, &KeyboardDevicesRow::refresh);
    refresh();
}

bool KeyboardDevicesRow::isOffered(const InputRoute& route) {
    return route.kind != InputRoute::Kind::x11;
}

QCheckBox* KeyboardDevicesRow::checkBox() const {
    return m_toggle->checkBox();
}

void KeyboardDevicesRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        m_accessNote->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    }
}

void KeyboardDevicesRow::refresh() {
    const InputRoute route = m_routes.keyRoute();
    setVisible(isOffered(route));
    m_accessNote->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    const bool noAccess = route.missingConsent == InputRoute::kNoDeviceAccess;
    m_accessNote->setVisible(noAccess);
    m_accessCommand->setVisible(noAccess);
}
