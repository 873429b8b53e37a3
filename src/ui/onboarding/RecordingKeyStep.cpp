#include "ui/onboarding/RecordingKeyStep.h"

#include "hotkeys/HotkeyManager.h"
#include "platform/desktop/DesktopRoutes.h"
#include "ui/common/Appearance.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeTransition.h"
#include "ui/common/ShortcutRecorder.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/KeyRoutePanel.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 20;
constexpr int kActionSpacing = 16;
constexpr int kPickerWidth = 200;
const QString kCustomShortcut = QStringLiteral("toggleMiniRecorder");
// The recorder comes and goes from nearly its own size, as quickly as the keycap changes.
constexpr double kRecorderScale = 0.95;
}  // namespace

const QList<HotkeyOption>& RecordingKeyStep::offeredKeys() {
    static const QList<HotkeyOption> keys = {HotkeyOption::rightControl, HotkeyOption::rightOption,
                                             HotkeyOption::rightCommand, HotkeyOption::rightShift,
                                             HotkeyOption::leftControl,  HotkeyOption::custom};
    return keys;
}

RecordingKeyStep::RecordingKeyStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kSpacing, parent) {
    setObjectName(QStringLiteral("recordingKeyStep"));
    addHeader(QStringLiteral("keyboard"), QVColors::accentForeground(palette()), QStringLiteral("Your Recording Key"));
    addBody(
        QStringLiteral("Like a walkie-talkie: hold this key and talk.<br>Let go when you’re finished, and what "
                       "you said gets typed out for you."));

    m_action = new QWidget(this);
    auto* action = new QVBoxLayout(m_action);
    action->setContentsMargins(0, 0, 0, 0);
    action->setSpacing(kActionSpacing);
    m_keycap = new Keycap(model.services().clock, model.animates(), m_action);
    action->addWidget(m_keycap, 0, Qt::AlignHCenter);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addStretch(1);
    pickerRow->addWidget(new TextLabel(QStringLiteral("Recording Key"), TextStyle::body, QVColors::Tone::primary));
    m_picker = new QComboBox(m_action);
    m_picker->setObjectName(QStringLiteral("recordingKeyPicker"));
    m_picker->setAccessibleName(QStringLiteral("Recording Key"));
    m_picker->setFixedWidth(TextStyles::scaled(kPickerWidth));
    applyPickerColours();
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    action->addLayout(pickerRow);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        HotkeyManager* hotkeys = this->model().services().hotkeys;
        const auto option = HotkeyOptions::fromRawValue(m_picker->itemData(index).toString());
        if (hotkeys != nullptr && option) {
            hotkeys->setSelectedHotkey1(*option);
        }
        refresh();
    });

    if (HotkeyManager* hotkeys = model.services().hotkeys) {
        m_recorder = new ShortcutRecorder(hotkeys->shortcuts(), kCustomShortcut, QStringLiteral("Press your shortcut:"),
                                          m_action);
        m_recorder->setObjectName(QStringLiteral("customShortcut"));
        action->addWidget(m_recorder, 0, Qt::AlignHCenter);
        const AnimatedValue::Timing swap{Keycap::kCrossFadeSeconds, MotionCurves::easeInOut()};
        m_recorderTransition = new ScaleFadeTransition(m_recorder, model.services().clock, model.animates(),
                                                       ScaleFadeTransition::Look{.fromScale = kRecorderScale,
                                                                                 .anchor = Qt::AlignCenter,
                                                                                 .in = swap,
                                                                                 .inSpring = std::nullopt,
                                                                                 .out = swap});
    } else {
        m_picker->setEnabled(false);
    }
    HotkeyManager* hotkeys = model.services().hotkeys;
    m_routePanel =
        new KeyRoutePanel(DesktopRoutes::shared(), hotkeys != nullptr ? &hotkeys->input() : nullptr, m_action);
    action->addWidget(m_routePanel);
    action->addWidget(new TextLabel(QStringLiteral("You can change this anytime in Settings."), TextStyle::caption,
                                    QVColors::Tone::tertiary),
                      0, Qt::AlignHCenter);
    column()->addWidget(m_action);
    addActionWidget(m_action);
    refresh();
}

void RecordingKeyStep::applyPickerColours() {
    QPalette colours = m_picker->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::PlaceholderText, palette().color(group, QPalette::ButtonText));
    }
    m_picker->setPalette(colours);
}

void RecordingKeyStep::changeEvent(QEvent* event) {
    StepPage::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyPickerColours();
    }
}

bool RecordingKeyStep::isMoving() const {
    return StepPage::isMoving() || m_keycap->isFading() ||
           (m_recorderTransition != nullptr && m_recorderTransition->isMoving());
}

HotkeyOption RecordingKeyStep::currentOption() const {
    HotkeyManager* hotkeys = model().services().hotkeys;
    return hotkeys != nullptr ? hotkeys->selectedHotkey1() : HotkeyOption::rightControl;
}

void RecordingKeyStep::fillPicker(HotkeyOption current) {
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const HotkeyOption option : offeredKeys()) {
        m_picker->addItem(HotkeyOptions::displayName(option), HotkeyOptions::rawValue(option));
    }
    m_picker->setCurrentIndex(m_picker->findData(HotkeyOptions::rawValue(current)));
}

void RecordingKeyStep::refresh() {
    const HotkeyOption current = currentOption();
    if (m_picker->currentIndex() < 0 || m_picker->currentData().toString() != HotkeyOptions::rawValue(current) ||
        m_picker->count() == 0) {
        fillPicker(current);
    }
    // A stored key the list does not offer is no row of it: the closed menu names it, the keycap shows it,
    // and any row chosen replaces it.
    m_picker->setPlaceholderText(offeredKeys().contains(current) ? QString() : HotkeyOptions::displayName(current));
    m_keycap->setOption(current);
    m_routePanel->refresh(current, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // The lines for the desktop's key bindings take the keycap's room: the key is named in them.
    m_keycap->setVisible(!m_routePanel->showsCommands());
    if (m_recorderTransition != nullptr) {
        m_recorderTransition->setShown(current == HotkeyOption::custom);
    }
}
