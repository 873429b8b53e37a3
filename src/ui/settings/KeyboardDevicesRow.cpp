#include "ui/settings/KeyboardDevicesRow.h"

#include "platform/desktop/DesktopRoutes.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/CommandLine.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

KeyboardDevicesRow::KeyboardDevicesRow(UserDefaults& defaults, DesktopRoutes& routes, QWidget* parent)
    : QWidget(parent), m_routes(routes) {
    setObjectName(QStringLiteral("keyboardDevicesRow"));
    m_toggle = new SettingsToggleRow(
        QStringLiteral("Use Keyboard Devices"),
        QStringLiteral("Reads your keyboards directly, so that even a single-key hotkey such as Right Control "
                       "works over every window on Wayland. Quelvox listens for your hotkeys and shortcuts only."));
    m_toggle->setObjectName(QStringLiteral("useKeyboardDevices"));
    SettingBinding::bindCheckBox(m_toggle->checkBox(), defaults, InputRoute::kUseKeyboardDevicesKey);
    // The box stays as the user set it (the access counts from the next login), so beside it the switch
    // says that it is on but not working yet: a tick alone would read as working.
    m_status = new QWidget;
    m_status->setObjectName(QStringLiteral("keyboardDevicesStatus"));
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(4);
    m_statusSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::caption);
    m_statusText = new TextLabel(QStringLiteral("No access yet"), TextStyle::caption);
    status->addWidget(m_statusSymbol);
    status->addWidget(m_statusText);
    m_toggle->addToTitleLine(m_status);
    // The same advice as the tray popup's, with the command on a line of its own to select or copy.
    m_accessNote = new TextLabel(
        QStringLiteral("Quelvox may not read the keyboards yet: add yourself to the input group with this command "
                       "in a terminal, then log out and back in."),
        TextStyle::caption);
    m_accessNote->setObjectName(QStringLiteral("keyboardDevicesAccess"));
    m_accessNote->setWordWrap(true);
    m_accessCommand = new CommandLine(InputRoute::kJoinInputGroup, TextStyle::caption);
    // Short enough for any width the page takes: on one line, the box as wide as the command.
    m_accessCommand->text()->setWordWrap(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_toggle);
    auto* note = new QVBoxLayout;
    note->setContentsMargins(SettingsToggleRow::kExplanationIndent, 4, 0, 0);
    note->setSpacing(4);
    note->addWidget(m_accessNote);
    // The box as wide as the command, its Copy right after it rather than across the card.
    note->addWidget(m_accessCommand, 0, Qt::AlignLeft);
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
        showStatusColour();
    }
}

void KeyboardDevicesRow::showStatusColour() {
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    m_statusSymbol->setColour(orange);
    m_statusText->setColour(orange);
}

void KeyboardDevicesRow::refresh() {
    const InputRoute route = m_routes.keyRoute();
    setVisible(isOffered(route));
    showStatusColour();
    const bool noAccess = route.missingConsent == InputRoute::kNoDeviceAccess;
    m_status->setVisible(noAccess);
    m_accessNote->setVisible(noAccess);
    m_accessCommand->setVisible(noAccess);
}
