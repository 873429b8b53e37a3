#include "ui/onboarding/KeyRoutePanel.h"

#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/GlobalInput.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/KeyBindingLines.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/settings/PlainTextButton.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kKeyRoutePanelSpacing = 6;
constexpr int kListeningSize = 12;
constexpr int kLinesPixels = 11;
constexpr int kBoxRadius = 6;
constexpr double kPassedFillOpacity = 0.1;
const QString kDictate = QStringLiteral("dictate");
}  // namespace

KeyRoutePanel::KeyRoutePanel(DesktopRoutes& routes, GlobalInput* input, QWidget* parent)
    : QWidget(parent), m_routes(routes) {
    setObjectName(QStringLiteral("keyRoutePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kKeyRoutePanelSpacing);

    m_bound = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this);
    m_bound->setAlignment(Qt::AlignCenter);
    m_bound->setWordWrap(true);
    m_bound->setBalancedWrap(true);
    column->addWidget(m_bound);

    m_commands = new QWidget(this);
    auto* commands = new QVBoxLayout(m_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(kKeyRoutePanelSpacing);
    m_where = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, m_commands);
    m_where->setAlignment(Qt::AlignCenter);
    m_where->setWordWrap(true);  // a desktop's settings take a sentence to find
    m_where->setBalancedWrap(true);
    commands->addWidget(m_where);
    // The box of lines stands centred under the centred words, with its Copy inside, at the top right.
    auto* linesRow = new QHBoxLayout;
    linesRow->setSpacing(0);
    m_lines = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, m_commands);
    m_lines->setObjectName(QStringLiteral("keyBindingLines"));
    m_lines->setSystemFont(kLinesPixels, QFont::Normal, FontDesign::monospaced);
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the room is not given up to a tight page
    m_lines->setStyleSheet(QStringLiteral("#keyBindingLines { border-radius: %1px; background: palette(base); }")
                               .arg(TextStyles::scaled(kBoxRadius)));
    m_copy = new PlainTextButton(
        QStringLiteral("Copy"), TextStyle::callout,
        [](const QPalette& palette) { return QVColors::accentForeground(palette); }, QString(), m_lines);
    m_copy->setObjectName(QStringLiteral("copyKeyBindings"));
    connect(m_copy, &QAbstractButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_lines->text()); });
    // Room around the lines after their own font, so they never run to the box's edge at any size, and a
    // line's height between them and Copy.
    const int line = QFontMetrics(m_lines->font()).height();
    m_lines->setContentsMargins(line * 3 / 4, line / 2, line * 3 / 4 + line + m_copy->sizeHint().width(), line / 2);
    m_lines->installEventFilter(this);
    linesRow->addStretch(1);
    linesRow->addWidget(m_lines);
    linesRow->addStretch(1);
    commands->addLayout(linesRow);
    m_test = new TextLabel(kTestText, TextStyle::callout, QVColors::Tone::secondary, m_commands);
    m_test->setObjectName(QStringLiteral("keyTest"));
    m_test->setAlignment(Qt::AlignCenter);
    m_listening = new ActivityIndicator(TextStyles::scaled(kListeningSize), m_commands);
    // The test's status stands a line apart from the lines it tests: a row that reports, not a field to type in.
    commands->addSpacing(QFontMetrics(m_test->font()).height() / 2);
    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(0);
    testRow->addStretch(1);
    testRow->addWidget(m_listening, 0, Qt::AlignVCenter);
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    commands->addLayout(testRow);
    column->addWidget(m_commands);

    if (input != nullptr) {
        connect(input, &GlobalInput::recordingKeyChanged, this, [this](bool pressed) { keyChanged(pressed); });
    }
    OnboardingColors::followPalette(m_test, [this] { refreshTest(); });
}

bool KeyRoutePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lines && event->type() == QEvent::Resize) {
        // Copy sits on the first line, as far in from the box's right edge as the lines are from its left.
        const QSize copy = m_copy->sizeHint();
        const int line = QFontMetrics(m_lines->font()).height();
        const int top = std::max(0, m_lines->contentsMargins().top() + (line - copy.height()) / 2);
        m_copy->setGeometry(m_lines->width() - m_lines->contentsMargins().left() - copy.width(), top, copy.width(),
                            copy.height());
    }
    return QWidget::eventFilter(watched, event);
}

QString KeyRoutePanel::changeText(const QString& desktop, bool alsoHere) {
    return (alsoHere ? QStringLiteral("You can change it here or in %1.") : QStringLiteral("You can change it in %1."))
        .arg(KeyBindingLines::shortcutSettings(desktop));
}

bool KeyRoutePanel::showsCommands() const {
    return m_routes.keyRoute().kind == InputRoute::Kind::command;
}

bool KeyRoutePanel::showsDesktopBinding() const {
    return m_routes.keyRoute().kind == InputRoute::Kind::desktopShortcut;
}

void KeyRoutePanel::refresh(HotkeyOption option, const QString& desktop, const RecordingKeyUse& use) {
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
        } else if (use.boundInstead) {
            // The keycap above shows the key the desktop bound instead: the note says why, where it knows.
            const QString change = changeText(desktop, false);
            bound = route.note.isEmpty() ? change : route.note + QLatin1Char(' ') + change;
        } else {
            // One note in one size under the keycap: what the desktop did, and where it changes.
            bound = kBoundText + QLatin1Char(' ') + changeText(desktop, true);
        }
        m_bound->setText(bound);
    } else if (commands) {
        m_bound->setText(route.note);
    }
    if (commands) {
        m_where->setText(KeyBindingLines::where(desktop));
        m_lines->setText(KeyBindingLines::lines(desktop, option));
    }
    m_toggles = commands && use.press == RecordingKeyUse::Press::toggle;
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
    m_listening->setVisible(!passed);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    m_test->setColour(passed ? green : QVColors::tone(QVColors::Tone::secondary, palette()));
    // A status, not a field: no edge and no field's fill; once the key has been seen, a green tint behind it.
    const QColor fill = passed ? QVColors::withAlpha(green, kPassedFillOpacity) : QColor(Qt::transparent);
    const int line = QFontMetrics(m_test->font()).height();
    // While it listens, the turning indicator stands close before the words, as a waiting row's does.
    m_test->setStyleSheet(QStringLiteral("#keyTest { border-radius: %1px; border: none; background: %2; "
                                         "padding: %3px %4px %3px %5px; }")
                              .arg(TextStyles::scaled(kBoxRadius))
                              .arg(fill.name(QColor::HexArgb))
                              .arg(line / 4)
                              .arg(line * 3 / 4)
                              .arg(passed ? line * 3 / 4 : line / 3));
}
