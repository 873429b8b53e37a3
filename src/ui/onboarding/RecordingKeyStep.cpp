#include "ui/onboarding/RecordingKeyStep.h"

#include "hotkeys/HotkeyManager.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/ShortcutNames.h"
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kRecordingKeyStepSpacing = 20;
constexpr int kRecordingKeyStepActionSpacing = 16;
constexpr int kPickerWidth = 200;
constexpr int kFormRowSpacing = 10;
constexpr int kFormColumnSpacing = 8;
constexpr int kFieldPadding = 12;
// The recorder comes and goes from nearly its own size, as quickly as the keycap changes.
constexpr double kRecorderScale = 0.95;
}  // namespace

const QList<HotkeyOption>& RecordingKeyStep::offeredKeys() {
    static const QList<HotkeyOption> keys = {HotkeyOption::rightControl, HotkeyOption::rightOption,
                                             HotkeyOption::rightCommand, HotkeyOption::rightShift,
                                             HotkeyOption::leftControl,  HotkeyOption::custom};
    return keys;
}

RecordingKeyStep::RecordingKeyStep(OnboardingModel& model, QWidget* parent)
    : StepPage(model, kRecordingKeyStepSpacing, parent) {
    setObjectName(QStringLiteral("recordingKeyStep"));
    addHeader(QStringLiteral("keyboard"), OnboardingModel::StepHue::accent, QStringLiteral("Your Recording Key"));
    addBody(holdBody);

    m_action = new QWidget(this);
    auto* action = new QVBoxLayout(m_action);
    action->setContentsMargins(0, 0, 0, 0);
    action->setSpacing(kRecordingKeyStepActionSpacing);
    m_keycap = new Keycap(model.services().clock, model.animates(), m_action);
    action->addWidget(m_keycap, 0, Qt::AlignHCenter);

    // The menu and the custom shortcut's recorder are one small form: their labels share a column, right
    // aligned, and the two fields start and end at the same place.
    auto* form = m_form = new QWidget(m_action);
    auto* formRows = new QVBoxLayout(form);
    formRows->setContentsMargins(0, 0, 0, 0);
    formRows->setSpacing(kFormRowSpacing);
    auto* pickerLabel = new TextLabel(QStringLiteral("Recording Key"), TextStyle::body, QVColors::Tone::primary, form);
    auto* recorderLabel =
        new TextLabel(QStringLiteral("Press your shortcut:"), TextStyle::body, QVColors::Tone::primary);
    const int labelWidth = std::max(pickerLabel->sizeHint().width(), recorderLabel->sizeHint().width());
    const int fieldWidth = TextStyles::scaled(kPickerWidth);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(kFormColumnSpacing);
    pickerLabel->setFixedWidth(labelWidth);
    pickerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pickerRow->addWidget(pickerLabel);
    m_picker = new QComboBox(form);
    m_picker->setObjectName(QStringLiteral("recordingKeyPicker"));
    m_picker->setAccessibleName(QStringLiteral("Recording Key"));
    m_picker->setFixedWidth(fieldWidth);
    // The menu and the recorder's field keep room above and below their words at any font size.
    const int fieldHeight = m_picker->fontMetrics().height() + TextStyles::scaled(kFieldPadding);
    m_picker->setMinimumHeight(fieldHeight);
    applyPickerColours();
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    formRows->addLayout(pickerRow);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        HotkeyManager* hotkeys = this->model().services().hotkeys;
        const auto option = HotkeyOptions::fromRawValue(m_picker->itemData(index).toString());
        if (hotkeys != nullptr && option) {
            hotkeys->setSelectedHotkey1(*option);
        }
        refresh();
        // Choosing Custom asks for the shortcut: the recorder listens at once, as its label says.
        if (m_recorder != nullptr && this->model().needsCustomShortcut()) {
            m_recorder->startRecording();
        }
    });

    if (HotkeyManager* hotkeys = model.services().hotkeys) {
        m_recorderRow = new QWidget(form);
        auto* recorderRow = new QHBoxLayout(m_recorderRow);
        recorderRow->setContentsMargins(0, 0, 0, 0);
        recorderRow->setSpacing(kFormColumnSpacing);
        recorderLabel->setParent(m_recorderRow);
        recorderLabel->setFixedWidth(labelWidth);
        recorderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        recorderRow->addWidget(recorderLabel);
        m_recorder =
            new ShortcutRecorder(hotkeys->shortcuts(), ShortcutNames::toggleMiniRecorder, QString(), m_recorderRow);
        m_recorder->setObjectName(QStringLiteral("customShortcut"));
        m_recorder->field()->setAccessibleName(recorderLabel->text());
        // The label beside it asks for the keys: the field says only that it listens for them.
        m_recorder->setRecordingPrompt(listeningText);
        // The field, and its clear button where it shows, as wide as the menu above: both end together.
        const auto fitField = [this, fieldWidth] {
            const int clear = m_recorder->clearButton()->isHidden()
                                  ? 0
                                  : m_recorder->clearButton()->sizeHint().width() + m_recorder->layout()->spacing();
            m_recorder->field()->setFixedWidth(std::max(fieldWidth / 2, fieldWidth - clear));
        };
        fitField();
        connect(m_recorder, &ShortcutRecorder::recordingChanged, this, fitField);
        connect(m_recorder, &ShortcutRecorder::shortcutChanged, this, fitField);
        m_recorder->field()->setMinimumHeight(fieldHeight);
        recorderRow->addWidget(m_recorder);
        recorderRow->addStretch(1);
        formRows->addWidget(m_recorderRow);
        const AnimatedValue::Timing swap{Keycap::kCrossFadeSeconds, MotionCurves::easeInOut()};
        m_recorderTransition = new ScaleFadeTransition(m_recorderRow, model.services().clock, model.animates(),
                                                       ScaleFadeTransition::Look{.fromScale = kRecorderScale,
                                                                                 .anchor = Qt::AlignCenter,
                                                                                 .in = swap,
                                                                                 .inSpring = std::nullopt,
                                                                                 .out = swap});
    } else {
        delete recorderLabel;
        m_picker->setEnabled(false);
    }
    action->addWidget(form, 0, Qt::AlignHCenter);
    HotkeyManager* hotkeys = model.services().hotkeys;
    m_routePanel =
        new KeyRoutePanel(DesktopRoutes::shared(), hotkeys != nullptr ? &hotkeys->input() : nullptr, m_action);
    action->addWidget(m_routePanel);
    // The secondary tone: at the caption's size the tertiary one's strokes read under 4.5:1.
    m_changeLater = new TextLabel(changeLaterText, TextStyle::caption, QVColors::Tone::secondary, m_action);
    action->addWidget(m_changeLater, 0, Qt::AlignHCenter);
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
    const RecordingKeyUse use = model().keyUse();
    m_routePanel->refresh(current, DesktopSession::currentDesktop(), use);
    // The keycap shows the key to press: the one the desktop bound where it could not take the choice, and
    // the custom shortcut as recorded (a keyboard symbol there would only repeat the step's icon), with an
    // ellipsis while none is.
    const bool custom = current == HotkeyOption::custom && !use.desktopChooses;
    const bool unrecorded = custom && model().needsCustomShortcut();
    m_keycap->setBoundText(unrecorded ? unrecordedKeycapText : use.boundInstead || custom ? use.name : QString());
    if (unrecorded) {
        m_keycap->setAccessibleName(HotkeyOptions::displayName(current));
    }
    // Where the desktop bound another key or its own settings choose the key, the key is changed there, as
    // the panel says: the menu goes, and so does the pointer to Quelvox's settings.
    const bool desktopDecides = use.boundInstead || use.desktopChooses;
    m_form->setVisible(!desktopDecides);
    m_changeLater->setVisible(!desktopDecides &&
                              (model().needsCustomShortcut() || !m_routePanel->showsDesktopBinding()));
    m_changeLater->setText(model().needsCustomShortcut()   ? recordFirstText
                           : m_routePanel->showsCommands() ? changeInLinesText
                                                           : changeLaterText);
    // The lines for the desktop's key bindings take the keycap's room: the key is named in them.
    m_keycap->setVisible(!m_routePanel->showsCommands());
    switch (use.press) {
    case RecordingKeyUse::Press::hold:
        // A shortcut of several keys is kept down, not "this key".
        body()->setText(current == HotkeyOption::custom ? shortcutBody : holdBody);
        break;
    case RecordingKeyUse::Press::toggle:
        body()->setText(use.desktopChooses ? bindFirstBody : toggleBody);
        break;
    case RecordingKeyUse::Press::holdShortcut:
        body()->setText(shortcutBody);
        break;
    }
    if (m_recorderTransition != nullptr) {
        m_recorderTransition->setShown(current == HotkeyOption::custom);
    }
}
