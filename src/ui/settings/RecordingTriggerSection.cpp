/*
 * Builds the card that sets how a recording is started and stopped, and keeps it in step with the
 * hotkey manager. User choices go to the manager's setters; its change signals, like the pickers'
 * own handlers, lead to one refresh that reads the manager again and sets what is shown, hidden
 * and selected. The one piece of display state kept here is whether an empty second key block has
 * been opened. The quick tap and microphone switches bypass the manager and are bound to stored
 * defaults, with microphone changes also passed to the recorder.
 */
#include "ui/settings/RecordingTriggerSection.h"

#include "audio/Recorder.h"
#include "core/SettingsKeys.h"
#include "hotkeys/CustomShortcut.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/ShortcutNames.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/ShortcutRecorder.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/HotkeyPicker.h"
#include "ui/settings/KeyboardDevicesRow.h"
#include "ui/settings/PlainTextButton.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBlockSpacing = 8;
constexpr int kPickerRowSpacing = 12;
constexpr int kIndent = 20;
constexpr int kTriggerSliderMaxWidth = 300;
constexpr int kDelayTextWidth = 60;

// Under a key set to "Custom" whose shortcut is not recorded: that key starts nothing yet.
TextLabel* unrecordedNote(const QString& name) {
    // The note wraps, so a narrow page makes it taller rather than forcing the card wider.
    auto* note =
        new TextLabel(QStringLiteral("No shortcut recorded yet \u2014 this hotkey does nothing until you record one."),
                      TextStyle::caption);
    note->setObjectName(name);
    note->setWordWrap(true);
    return note;
}

// Gives the owner a column without margins, so nested blocks line up with the card's other rows.
// The owner takes the layout, and the caller only fills it.
QVBoxLayout* block(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBlockSpacing);
    return column;
}

}  // namespace

// The blocks are built before the colours are applied and before the first refresh, because both
// of those dereference widgets that the build methods create. The manager, recorder and defaults
// are held by reference or pointer and must outlive the section.
RecordingTriggerSection::RecordingTriggerSection(HotkeyManager& hotkeys, Recorder& recorder, UserDefaults& defaults,
                                                 QWidget* parent)
    : SettingsSection(QStringLiteral("recordingTrigger"), QStringLiteral("Recording Trigger"),
                      QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcut to start and stop recording"),
                      parent),
      m_hotkeys(hotkeys) {
    content()->addWidget(buildPrimary());
    content()->addWidget(buildSecondary());
    content()->addWidget(buildMiddleClick());

    m_quickTap = new SettingsToggleRow(
        QStringLiteral("Quick Tap Starts Hands-Free"),
        QStringLiteral("Tap the hotkey to keep recording after you let go; tap again to finish. Turn off if you start "
                       "it by accident \u2014 then the hotkey only records while held."));
    m_quickTap->setObjectName(QStringLiteral("quickTapStartsHandsFree"));
    SettingBinding::bindCheckBox(m_quickTap->checkBox(), defaults, SettingsKeys::quickTapStartsHandsFree);
    content()->addWidget(m_quickTap);

    m_keyboardDevices = new KeyboardDevicesRow(defaults, DesktopRoutes::shared());
    content()->addWidget(m_keyboardDevices);

    m_keepMicReady = new SettingsToggleRow(
        QStringLiteral("Keep Microphone Ready"),
        QStringLiteral("Keeps the mic warm between recordings for instant start. Your desktop may show its "
                       "microphone-in-use indicator."));
    m_keepMicReady->setObjectName(QStringLiteral("keepMicReady"));
    SettingBinding::bindCheckBox(m_keepMicReady->checkBox(), defaults, SettingsKeys::keepMicReady);
    // Only changes act: the value found when the page opens is the recorder's business already. A recording
    // under way keeps its capture; the recorder applies the change once it ends.
    Recorder* standby = &recorder;
    defaults.observe(SettingsKeys::keepMicReady, this, [standby, &defaults] {
        // Reads with the settings table's default, as the check box does, so removing the stored
        // value leaves the switch and the recorder agreeing.
        if (defaults.boolValue(SettingsKeys::keepMicReady, SettingsKeys::boolDefault(SettingsKeys::keepMicReady))) {
            standby->enterStandby();
        } else {
            standby->exitStandby();
        }
    });
    content()->addWidget(m_keepMicReady);
    content()->addStretch(1);

    applyColours();
    // These cover changes made outside this page as well as those the manager makes by its own
    // rules.
    connect(&m_hotkeys, &HotkeyManager::selectedHotkey1Changed, this, &RecordingTriggerSection::refresh);
    connect(&m_hotkeys, &HotkeyManager::selectedHotkey2Changed, this, &RecordingTriggerSection::refresh);
    connect(&m_hotkeys, &HotkeyManager::isMiddleClickToggleEnabledChanged, this, &RecordingTriggerSection::refresh);
    connect(&m_hotkeys, &HotkeyManager::middleClickActivationDelayChanged, this, &RecordingTriggerSection::refresh);
    // The first fill: until here no picker shows the manager's choice and none of the optional
    // rows has been hidden.
    refresh();
}

// Puts the picker and the shortcut recorder side by side with the note beneath. Which of them is
// visible is left to refresh, so nothing is hidden here.
QWidget* RecordingTriggerSection::buildPrimary() {
    auto* primary = new QWidget;
    primary->setObjectName(QStringLiteral("primaryHotkeyBlock"));
    auto* column = block(primary);
    column->addWidget(new TextLabel(QStringLiteral("Primary Hotkey"), TextStyle::headline));
    auto* row = new QHBoxLayout;
    row->setSpacing(kPickerRowSpacing);
    m_primary = new HotkeyPicker;
    m_primary->setObjectName(QStringLiteral("primaryHotkey"));
    m_primaryRecorder = new ShortcutRecorder(m_hotkeys.shortcuts(), ShortcutNames::toggleMiniRecorder,
                                             QStringLiteral("Record custom shortcut:"));
    m_primaryRecorder->setObjectName(QStringLiteral("primaryShortcut"));
    row->addWidget(m_primary, 0, Qt::AlignVCenter);
    row->addWidget(m_primaryRecorder, 1, Qt::AlignVCenter);
    // While the shortcut recorder is hidden, this spacer takes the free width and keeps the picker
    // at the left.
    row->addStretch(0);
    column->addLayout(row);
    m_primaryUnrecorded = unrecordedNote(QStringLiteral("primaryShortcutUnrecorded"));
    column->addWidget(m_primaryUnrecorded);
    // Recording or clearing a shortcut leaves the selected option at Custom, so the note has to be
    // updated from here and not from the manager's selection signals.
    connect(m_primaryRecorder, &ShortcutRecorder::shortcutChanged, this, &RecordingTriggerSection::refresh);
    connect(m_primary, &HotkeyPicker::optionChosen, this, [this](HotkeyOption option) {
        m_hotkeys.setSelectedHotkey1(option);
        // The manager may keep another choice (never both none): show what it kept.
        refresh();
    });
    return primary;
}

// Returns a holder with both the second key's block and the button that adds one. Refresh shows
// exactly one of the two, so they share the same place in the card.
QWidget* RecordingTriggerSection::buildSecondary() {
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);

    m_secondaryBlock = new QWidget;
    m_secondaryBlock->setObjectName(QStringLiteral("secondaryHotkeyBlock"));
    auto* column = block(m_secondaryBlock);
    column->addWidget(new TextLabel(QStringLiteral("Secondary Hotkey"), TextStyle::headline));
    auto* row = new QHBoxLayout;
    row->setSpacing(kPickerRowSpacing);
    m_secondary = new HotkeyPicker;
    m_secondary->setObjectName(QStringLiteral("secondaryHotkey"));
    m_secondaryRecorder = new ShortcutRecorder(m_hotkeys.shortcuts(), ShortcutNames::toggleMiniRecorder2,
                                               QStringLiteral("Record custom shortcut:"));
    m_secondaryRecorder->setObjectName(QStringLiteral("secondaryShortcut"));
    // Remove follows what it removes, the key and its recorded shortcut, rather than the card's far edge,
    // in the same red as the page's other red words.
    auto* remove = new PlainTextButton(QStringLiteral("Remove"), TextStyle::caption, [](const QPalette& palette) {
        return QVColors::hue(QVColors::Hue::red, palette);
    });
    remove->setObjectName(QStringLiteral("removeSecondHotkey"));
    m_removeSecond = remove;
    row->addWidget(m_secondary, 0, Qt::AlignVCenter);
    row->addWidget(m_secondaryRecorder, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    m_secondaryUnrecorded = unrecordedNote(QStringLiteral("secondaryShortcutUnrecorded"));
    column->addWidget(m_secondaryUnrecorded);
    connect(m_secondaryRecorder, &ShortcutRecorder::shortcutChanged, this, &RecordingTriggerSection::refresh);

    auto* add = new PlainTextButton(
        QStringLiteral("Add second shortcut"), TextStyle::subheadline,
        [](const QPalette& palette) { return QVColors::accentForeground(palette); }, QStringLiteral("plus.circle"));
    add->setObjectName(QStringLiteral("addSecondHotkey"));
    m_addSecond = add;

    holderColumn->addWidget(m_secondaryBlock);
    holderColumn->addWidget(m_addSecond, 0, Qt::AlignLeft);

    // As with the primary key, the manager may keep a different option than the one picked, so the
    // picker is set again from what it holds.
    connect(m_secondary, &HotkeyPicker::optionChosen, this, [this](HotkeyOption option) {
        m_hotkeys.setSelectedHotkey2(option);
        refresh();
    });
    // Opens the block without choosing a key: the manager still holds none, and no signal reports
    // this flag, hence the direct refresh.
    connect(m_addSecond, &QAbstractButton::clicked, this, [this] {
        m_showSecondaryHotkey = true;
        refresh();
    });
    // Both steps are needed: clearing only the key would leave the block open while the flag is
    // set, and clearing only the flag would leave it open while a key is chosen. If the manager
    // refuses none because the primary key is none too, the refresh keeps the block visible with
    // the key that was kept.
    connect(m_removeSecond, &QAbstractButton::clicked, this, [this] {
        m_hotkeys.setSelectedHotkey2(HotkeyOption::none);
        m_showSecondaryHotkey = false;
        refresh();
    });
    return holder;
}

// The switch is bound straight to the manager's property, while the delay row beneath it is shown
// and filled by refresh.
QWidget* RecordingTriggerSection::buildMiddleClick() {
    auto* middle = new QWidget;
    auto* column = block(middle);
    // Like every other switch of the section, it says what it does: the name alone does not tell that the
    // button is held, not clicked, nor that the same hold ends the recording.
    auto* toggle = new SettingsToggleRow(
        QStringLiteral("Middle-Click Toggle"),
        QStringLiteral("Click the middle mouse button to start recording, and click it again to finish."));
    m_middleClick = toggle->checkBox();
    m_middleClick->setObjectName(QStringLiteral("middleClickToggle"));
    HotkeyManager* hotkeys = &m_hotkeys;
    SettingBinding::bindCheckBox(
        m_middleClick, hotkeys, &HotkeyManager::isMiddleClickToggleEnabledChanged,
        [hotkeys] { return hotkeys->isMiddleClickToggleEnabled(); },
        [hotkeys](bool on) { hotkeys->setMiddleClickToggleEnabled(on); });
    column->addWidget(toggle);

    m_delayRow = new QWidget;
    m_delayRow->setObjectName(QStringLiteral("activationDelay"));
    auto* row = new QHBoxLayout(m_delayRow);
    row->setContentsMargins(kIndent, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TextLabel(QStringLiteral("Activation Delay:"), TextStyle::body, QVColors::Tone::secondary));
    m_delaySlider = new QSlider(Qt::Horizontal);
    m_delaySlider->setObjectName(QStringLiteral("activationDelaySlider"));
    // The slider counts steps, not milliseconds: 100 / 50 to 1000 / 50 gives 2 to 20, so each
    // position is a multiple of 50 ms. Limits that are not multiples of the step would be cut down
    // by the integer division.
    m_delaySlider->setRange(kMinimumDelay / kDelayStep, kMaximumDelay / kDelayStep);
    // Two steps, so a page key or a click in the groove moves the delay by 100 ms.
    m_delaySlider->setPageStep(2);
    m_delaySlider->setMaximumWidth(kTriggerSliderMaxWidth);
    m_delaySlider->setAccessibleName(QStringLiteral("Activation Delay"));
    m_delayText = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary);
    m_delayText->setObjectName(QStringLiteral("activationDelayText"));
    // Equal-width digits and a fixed label width keep the slider from shifting as the text goes
    // from 950ms to 1000ms.
    m_delayText->setTextStyle(TextStyle::body, QFont::Normal, FontDesign::monospaced);
    m_delayText->setFixedWidth(kDelayTextWidth);
    m_delayText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_delaySlider, 1);
    row->addWidget(m_delayText);
    row->addStretch(0);
    column->addWidget(m_delayRow);
    // Connected after the range is set: raising the minimum to 2 moves a new slider off 0 and
    // emits valueChanged, which would otherwise store 100 ms over the user's delay. From here a
    // position of 7 stores 350.
    connect(m_delaySlider, &QSlider::valueChanged, this,
            [this](int steps) { m_hotkeys.setMiddleClickActivationDelay(steps * kDelayStep); });
    return middle;
}

void RecordingTriggerSection::changeEvent(QEvent* event) {
    SettingsSection::changeEvent(event);
    // The notes' orange is computed from the palette and set by hand, so it has to be set again
    // when the palette changes.
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

// Needs both notes to exist, so it is first called once the blocks are built.
void RecordingTriggerSection::applyColours() {
    const QColor caution = QVColors::hue(QVColors::Hue::orange, palette());
    m_primaryUnrecorded->setColour(caution);
    m_secondaryUnrecorded->setColour(caution);
}

// Brings the pickers, notes, second key block and delay row in line with the manager. It writes
// nothing back, so it can run after any change, and running it twice does no more than running it
// once.
void RecordingTriggerSection::refresh() {
    const HotkeyOption first = m_hotkeys.selectedHotkey1();
    const HotkeyOption second = m_hotkeys.selectedHotkey2();
    m_primary->showOption(first);
    m_primaryRecorder->setVisible(first == HotkeyOption::custom);
    m_primaryUnrecorded->setVisible(
        CustomShortcut::isUnrecorded(first, m_hotkeys.shortcuts(), ShortcutNames::toggleMiniRecorder));
    // A chosen key opens the block by itself; the flag matters only while the key is none. If a
    // key was stored before the page opened and the user picks none, the flag is false and the
    // block folds into the add button. After a click on that button the flag is true, and the
    // block stays open at none until Remove.
    const bool secondaryShown = second != HotkeyOption::none || m_showSecondaryHotkey;
    m_secondaryBlock->setVisible(secondaryShown);
    m_addSecond->setVisible(!secondaryShown);
    m_secondary->showOption(second);
    m_secondaryRecorder->setVisible(second == HotkeyOption::custom);
    m_secondaryUnrecorded->setVisible(
        CustomShortcut::isUnrecorded(second, m_hotkeys.shortcuts(), ShortcutNames::toggleMiniRecorder2));

    m_delayRow->setVisible(m_hotkeys.isMiddleClickToggleEnabled());
    const int delay = m_hotkeys.middleClickActivationDelay();
    {
        // Without the blocker, showing a value would store it. A delay of 275 gives 275 / 50 = 5,
        // and the slider's signal would then write 250 to the manager.
        const QSignalBlocker quiet(m_delaySlider);
        m_delaySlider->setValue(delay / kDelayStep);
    }
    // Shows the manager's own figure, not the slider's rounded one, so a delay of 275 reads 275ms
    // with the slider at the 250 position.
    m_delayText->setText(QString::number(delay) + QStringLiteral("ms"));
}
