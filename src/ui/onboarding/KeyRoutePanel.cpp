#include "ui/onboarding/KeyRoutePanel.h"

#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/GlobalInput.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/KeyBindingLines.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/settings/PlainTextButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 6;
constexpr int kLinesPixels = 11;
constexpr int kBoxPadding = 8;
const QString kDictate = QStringLiteral("dictate");
}  // namespace

KeyRoutePanel::KeyRoutePanel(DesktopRoutes& routes, GlobalInput* input, QWidget* parent)
    : QWidget(parent), m_routes(routes) {
    setObjectName(QStringLiteral("keyRoutePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    m_bound = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this);
    m_bound->setAlignment(Qt::AlignCenter);
    m_bound->setWordWrap(true);
    column->addWidget(m_bound);

    m_commands = new QWidget(this);
    auto* commands = new QVBoxLayout(m_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(kSpacing);
    m_where = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, m_commands);
    m_where->setAlignment(Qt::AlignCenter);
    m_where->setWordWrap(true);  // a desktop's settings take a sentence to find
    commands->addWidget(m_where);
    auto* linesRow = new QHBoxLayout;
    linesRow->setSpacing(kSpacing);
    m_lines = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, m_commands);
    m_lines->setObjectName(QStringLiteral("keyBindingLines"));
    m_lines->setSystemFont(kLinesPixels, QFont::Normal, FontDesign::monospaced);
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->setContentsMargins(kBoxPadding, kBoxPadding / 2, kBoxPadding, kBoxPadding / 2);
    m_lines->setStyleSheet(QStringLiteral("#keyBindingLines { border-radius: 6px; background: palette(base); }"));
    linesRow->addWidget(m_lines, 1);
    m_copy = new PlainTextButton(
        QStringLiteral("Copy"), TextStyle::callout,
        [](const QPalette& palette) { return QVColors::accentForeground(palette); }, QString(), m_commands);
    m_copy->setObjectName(QStringLiteral("copyKeyBindings"));
    connect(m_copy, &QAbstractButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_lines->text()); });
    linesRow->addWidget(m_copy);
    commands->addLayout(linesRow);
    m_test = new TextLabel(kTestText, TextStyle::callout, QVColors::Tone::secondary, m_commands);
    m_test->setObjectName(QStringLiteral("keyTest"));
    m_test->setAlignment(Qt::AlignCenter);
    m_test->setContentsMargins(kBoxPadding, kBoxPadding / 2, kBoxPadding, kBoxPadding / 2);
    commands->addWidget(m_test);
    column->addWidget(m_commands);

    if (input != nullptr) {
        connect(input, &GlobalInput::recordingKeyChanged, this, [this](bool pressed) { keyChanged(pressed); });
    }
    connect(&m_routes, &DesktopRoutes::keyRouteChanged, this, [this] { refresh(m_option, m_desktop); });
    OnboardingColors::followPalette(m_test, [this] { refreshTest(); });
}

bool KeyRoutePanel::showsCommands() const {
    return m_routes.keyRoute().kind == InputRoute::Kind::command;
}

bool KeyRoutePanel::desktopChoosesKey() const {
    return showsCommands() && !KeyBindingLines::followsChoice(m_desktop);
}

QString KeyRoutePanel::boundInstead() const {
    const InputRoute route = m_routes.keyRoute();
    if (route.kind != InputRoute::Kind::desktopShortcut || route.note.isEmpty()) {
        return {};
    }
    return route.triggers.value(kDictate);
}

void KeyRoutePanel::refresh(HotkeyOption option, const QString& desktop) {
    m_option = option;
    m_desktop = desktop;
    const InputRoute route = m_routes.keyRoute();
    const bool portal = route.kind == InputRoute::Kind::desktopShortcut;
    const bool commands = route.kind == InputRoute::Kind::command;
    setVisible(portal || commands);
    // Why the desktop's shortcut is not the route, or why it bound another key than the one chosen.
    m_bound->setVisible(portal || (commands && !route.note.isEmpty()));
    m_commands->setVisible(commands);
    if (portal) {
        const QString trigger = route.triggers.value(kDictate);
        QString bound;
        if (trigger.isEmpty()) {
            bound = route.missingConsent.isEmpty() ? kUnboundText : route.missingConsent;
            bound = route.note.isEmpty() ? bound : route.note + QLatin1Char(' ') + bound;
        } else if (!route.note.isEmpty()) {
            // The keycap above shows the key the desktop bound instead: the note says why.
            bound = route.note + QLatin1Char(' ') + kChangeText;
        } else {
            bound = QStringLiteral("Your desktop bound it to %1.").arg(trigger);
        }
        m_bound->setText(bound);
    } else if (commands) {
        m_bound->setText(route.note);
    }
    if (commands) {
        m_where->setText(KeyBindingLines::where(desktop));
        m_lines->setText(KeyBindingLines::lines(desktop, option));
    }
    m_toggles = commands && KeyBindingLines::toggles(desktop, option);
    refreshTest();
}

void KeyRoutePanel::keyChanged(bool pressed) {
    if (pressed) {
        m_pressed = true;
    } else if (m_pressed) {
        m_released = true;
    }
    refreshTest();
}

void KeyRoutePanel::refreshTest() {
    const bool passed = testPassed();
    m_test->setText(passed ? kTestPassedText : m_toggles ? kToggleTestText : kTestText);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    m_test->setColour(passed ? green : QVColors::tone(QVColors::Tone::secondary, palette()));
    m_test->setStyleSheet(passed ? QStringLiteral("#keyTest { border-radius: 6px; background: rgba(%1, %2, %3, 26); }")
                                       .arg(green.red())
                                       .arg(green.green())
                                       .arg(green.blue())
                                 : QStringLiteral("#keyTest { border-radius: 6px; border: 1px dashed palette(mid); }"));
}
