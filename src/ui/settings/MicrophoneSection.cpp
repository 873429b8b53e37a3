/*
 * Lays out the mode picker, the device list, the level block and the refresh button once, then
 * keeps them in step with the device manager. The picker, the rows and the refresh button only
 * call the manager; they change nothing on screen themselves. The manager's signals lead back to
 * showMode() and showDevices(), which read its state afresh. showDevices() replaces every row and
 * calls showMode() too, since the picker's text also depends on whether the list is empty.
 */
#include "ui/settings/MicrophoneSection.h"

#include "audio/AudioDeviceManager.h"
#include "platform/audio/AudioHal.h"
#include "ui/common/Divider.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/InputLevelBlock.h"
#include "ui/settings/MicrophoneRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picker's two choices; a stored prioritized mode shows neither.
constexpr AudioInputMode kPickerModes[] = {AudioInputMode::systemDefault, AudioInputMode::custom};

// Covers prioritized as well, although the picker has no segment for it: a stored mode of that
// kind still gets its explanation. The empty string is left for a value outside the enumeration.
QString explanationOf(AudioInputMode mode) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return QStringLiteral(
            "Uses your computer's system default input device. Changes when you change your system settings.");
    case AudioInputMode::custom:
        return QStringLiteral("Always uses the selected device below, regardless of system default changes.");
    case AudioInputMode::prioritized:
        return QStringLiteral("Uses the highest-priority available device from your prioritized list.");
    }
    return {};
}

// Starts one part of the section as a column with its own spacing. The layout passed in takes
// ownership, so callers fill the returned column but never delete it.
QVBoxLayout* block(QVBoxLayout* into) {
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    into->addLayout(column);
    return column;
}

}  // namespace

MicrophoneSection::MicrophoneSection(AudioPaneServices& services, UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QString(), QStringLiteral("Microphone"), QStringLiteral("mic.fill"),
                      QStringLiteral("Which microphone to use for recording"), parent),
      m_services(services) {
    // A reference to the manager, not a copy: the lambdas below capture it and use it long after
    // the constructor has returned, so the manager must outlive the section.
    AudioDeviceManager& devices = services.devices;

    QVBoxLayout* mode = block(content());
    mode->addWidget(new TextLabel(QStringLiteral("Microphone Selection"), TextStyle::headline));
    auto* pickerColumn = new QVBoxLayout;
    pickerColumn->setSpacing(4);
    // The titles must stand in the order of kPickerModes, because the index alone links the two: 0
    // is systemDefault, 1 is custom.
    m_modePicker =
        new SegmentedPicker({QStringLiteral("Use Computer's Default"), QStringLiteral("Choose Specific Mic")}, 0);
    m_modePicker->setObjectName(QStringLiteral("microphoneMode"));
    m_modePicker->setAccessibleName(QStringLiteral("Mode"));
    pickerColumn->addWidget(m_modePicker, 0, Qt::AlignLeft);
    m_modeExplanation = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    m_modeExplanation->setWordWrap(true);
    pickerColumn->addWidget(m_modeExplanation);
    mode->addLayout(pickerColumn);
    // The index goes straight into an array of two entries, so the test lets only 0 and 1 through.
    // An index of -1, which showMode() sets for no choice, would read before the array.
    connect(m_modePicker, &SegmentedPicker::currentIndexChanged, this, [&devices](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(kPickerModes))) {
            devices.selectInputMode(kPickerModes[index]);
        }
    });

    content()->addWidget(new Divider);

    QVBoxLayout* list = block(content());
    list->addWidget(new TextLabel(QStringLiteral("Available Devices"), TextStyle::headline));
    // This widget and m_list are both in the column; showDevices() shows exactly one of them,
    // depending on whether a device is listed.
    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("noDevices"));
    auto* empty = new QHBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 40, 0, 40);
    empty->addStretch();
    auto* slash = new SymbolView(QStringLiteral("mic.slash"), 17, m_emptyState);
    slash->setTone(QVColors::Tone::secondary);
    empty->addWidget(slash);
    empty->addWidget(new TextLabel(QStringLiteral("No audio input devices found"), TextStyle::body,
                                   QVColors::Tone::secondary, m_emptyState));
    empty->addStretch();
    list->addWidget(m_emptyState);
    m_list = new QWidget;
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    list->addWidget(m_list);

    // Kept as a member because it is hidden together with the level block; otherwise two dividers
    // would stand with nothing between them but the empty state.
    m_levelDivider = new Divider;
    content()->addWidget(m_levelDivider);

    QVBoxLayout* level = block(content());
    m_inputLevel = new InputLevelBlock(services, defaults);
    level->addWidget(m_inputLevel);

    auto* refreshRow = new QHBoxLayout;
    m_refresh =
        new QPushButton(Symbol::icon(QStringLiteral("arrow.clockwise"), QVColors::tone(QVColors::Tone::primary)),
                        QStringLiteral("Refresh Devices"));
    m_refresh->setObjectName(QStringLiteral("refreshDevices"));
    connect(m_refresh, &QPushButton::clicked, this, [&devices] { devices.loadAvailableDevices(); });
    refreshRow->addWidget(m_refresh);
    refreshRow->addStretch();
    content()->addLayout(refreshRow);

    // The mode matters to the rows as well as to the picker: it decides whether they can be
    // clicked and whether the current one carries the "System Default" caption.
    connect(&devices, &AudioDeviceManager::inputModeChanged, this, [this] {
        showMode();
        showDevices();
    });
    connect(&devices, &AudioDeviceManager::availableDevicesChanged, this, &MicrophoneSection::showDevices);
    connect(&devices, &AudioDeviceManager::selectedDeviceIdChanged, this, &MicrophoneSection::showDevices);
    // The manager does not follow the server's default itself; the marks and, when it is the one in use,
    // the volume shown do.
    connect(&devices.hal(), &AudioHal::defaultSourceChanged, this, [this, &devices] {
        if (devices.inputMode() == AudioInputMode::systemDefault) {
            devices.refreshInputVolume();
        }
        showDevices();
    });
    // Nothing above has filled in any state yet. These calls come last because they touch the
    // picker, the list and the level block, which must all exist by then.
    showMode();
    showDevices();
}

void MicrophoneSection::showMode() {
    const AudioInputMode mode = m_services.devices.inputMode();
    // Stays -1 when the mode is not among the picker's two, as with prioritized, and then no
    // segment is marked.
    int index = -1;
    for (int i = 0; i < static_cast<int>(std::size(kPickerModes)); ++i) {
        if (kPickerModes[i] == mode) {
            index = i;
        }
    }
    // Setting the index here only mirrors the manager. Without the blocker the picker's
    // currentIndexChanged would run the constructor's lambda and send the mode back to the manager
    // as if the user had chosen it. The block ends with this function.
    const QSignalBlocker quiet(m_modePicker);
    m_modePicker->setCurrentIndex(index);
    // Beside a picker that rests for want of a microphone, why it rests and what brings it back.
    m_modeExplanation->setText(
        m_services.devices.availableDevices().isEmpty()
            ? QStringLiteral("There is no microphone to choose: plug one in, then click Refresh Devices below.")
            : explanationOf(mode));
}

// Rebuilds the list from nothing on each call instead of comparing it with the old one, since a
// row cannot be updated in place. Pointers taken from rows() earlier are therefore stale after any
// change of device, mode or system default.
void MicrophoneSection::showDevices() {
    AudioDeviceManager& devices = m_services.devices;
    // A click on a row ends here: the old rows go once the click is over.
    for (MicrophoneRow* old : std::as_const(m_rows)) {
        // deleteLater() waits for the event loop, so without hiding them the old rows would stand
        // among the new ones until then.
        old->hide();
        old->deleteLater();
    }
    // Cleared at once, so that rows() does not hand out rows that are waiting to be deleted.
    m_rows.clear();
    const QList<AudioInputDevice>& listed = devices.availableDevices();
    m_emptyState->setVisible(listed.isEmpty());
    m_list->setVisible(!listed.isEmpty());
    // With no microphone, neither choice of one nor its level can do anything.
    m_modePicker->setEnabled(!listed.isEmpty());
    showMode();
    m_levelDivider->setVisible(!listed.isEmpty());
    m_inputLevel->setVisible(!listed.isEmpty());
    // Read once for the whole list. If no listed device has this id, no row is marked as current.
    const std::uint32_t current = devices.getCurrentDevice();
    const bool followsSystem = devices.inputMode() == AudioInputMode::systemDefault;
    for (const AudioInputDevice& device : listed) {
        auto* row = new MicrophoneRow(device, device.id == current, followsSystem, m_list);
        // The id is copied for the lambda because the loop's reference is gone by the time a click
        // comes.
        const std::uint32_t id = device.id;
        connect(row, &MicrophoneRow::clicked, this, [&devices, id] { devices.selectDeviceAndSwitchToCustomMode(id); });
        // Adding the row to the layout also gets it shown: a child created after its parent is on
        // screen does not appear by itself.
        m_list->layout()->addWidget(row);
        m_rows << row;
    }
}
