/*
 * Checks how the manager picks, announces and stores the input device, without real audio
 * hardware. The fixture fills a fake sound server, a defaults file in a temporary folder, a
 * notification recorder and a toast recorder, then hands them to a manager built by makeManager.
 * Stored settings have to be written before that call, since the selection is settled during
 * construction. Tests then change the fake server, emit its signals or call the manager, and
 * compare its state, the saved keys and the recorded posts. No event loop runs, so each effect has
 * to be visible as soon as the call or signal returns.
 */
#include "audio/AudioDeviceManager.h"

#include "FakeAudioHal.h"
#include "audio/ToastPresenter.h"
#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The device manager's rules on a fake sound server, where microphones come and go on cue.

namespace {

// The ids also appear as text in expected posts: "switch:4" is kBuiltIn and "switch:3" is kUsb.
// Changing a number here means changing those strings too.
constexpr std::uint32_t kUsb = 3;
constexpr std::uint32_t kBuiltIn = 4;
constexpr std::uint32_t kHeadset = 6;

const QString kModeKey = QString::fromLatin1(kAudioInputModeDefaultsKey);
const QString kUidKey = QString::fromLatin1(AudioDeviceManager::kSelectedDeviceUidKey);
const QString kThresholdKey = QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey);

// Records toasts instead of showing them. The tests clear only messages, so types and durations
// keep growing over a test and the latest entry has to be read with back(), not by an index taken
// from messages.
class ToastLog final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType type, double seconds) override {
        messages.push_back(message);
        types.push_back(type);
        durations.push_back(seconds);
    }
    std::vector<QString> messages;
    std::vector<NotificationType> types;
    std::vector<double> durations;
};

// What the manager posted, in order: "changed", "toggle" or "switch:<id>".
struct Posts {
    // The observers capture this, so a Posts object must stay at the address where it was built; a
    // copy or move would leave them writing to the old one.
    explicit Posts(NotificationCenter& center) {
        center.addObserver(AudioDeviceManager::kDeviceChangedNotification, nullptr, [this](const Notification& n) {
            // The change post carries neither object nor data, so a receiver has to ask the
            // manager for the new state.
            EXPECT_FALSE(n.object.isValid());
            EXPECT_TRUE(n.userInfo.isEmpty());
            seen.emplace_back("changed");
        });
        center.addObserver(AppNotifications::toggleMiniRecorder, nullptr,
                           [this](const Notification&) { seen.emplace_back("toggle"); });
        center.addObserver(AppNotifications::audioDeviceSwitchRequired, nullptr, [this](const Notification& n) {
            // A switch request without a device id is recorded as "switch:0", which no case
            // expects, so it shows up as a failure.
            seen.push_back("switch:" + std::to_string(AppNotifications::requiredDeviceId(n).value_or(0)));
        });
    }
    std::vector<std::string> seen;
};

class AudioDeviceManagerTest : public ::testing::Test {
protected:
    AudioDeviceManagerTest() : m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))), m_posts(m_center) {
        m_hal.addSource(kUsb, QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"));
        // Only this source is added with the extra true, and it is the one the tests expect
        // whenever a wanted device is absent.
        m_hal.addSource(kBuiltIn, QStringLiteral("alsa_input.pci-internal"), QStringLiteral("Internal Mic"), true);
        m_hal.addSource(kHeadset, QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"));
        // A monitor source must neither be listed nor chosen. Its id, 10, is used later as the
        // server's default to check the second half of that rule.
        AudioSource monitor;
        monitor.id = 10;
        monitor.uid = QStringLiteral("alsa_output.pci.monitor");
        monitor.isMonitor = true;
        m_hal.sources.push_back(monitor);
        // The default differs from the built-in microphone, so a result of 3 means the server's
        // default was followed and 4 means the fallback was taken.
        m_hal.defaultSourceId = kUsb;
    }

    // Writes the stored list directly, past any manager. Call it before makeManager, which settles
    // a prioritized selection from what is stored.
    void setPriorities(const QList<PrioritizedDevice>& devices) { PrioritizedDevice::store(m_defaults, devices); }

    AudioDeviceManager& makeManager() {
        // The new manager is fully built before the assignment destroys the old one, so both exist
        // for a moment. References returned by earlier calls dangle afterwards.
        m_manager =
            std::make_unique<AudioDeviceManager>(AudioDeviceManager::Services{m_hal, m_defaults, m_center, m_toasts});
        return *m_manager;
    }

    void unplug(std::uint32_t id) {
        m_hal.removeSource(id);
        Q_EMIT m_hal.sourcesChanged();
    }

    // Declared ahead of m_defaults, whose file path is built from it in the constructor; members
    // are initialized in declaration order.
    QTemporaryDir m_dir;
    FakeAudioHal m_hal;
    UserDefaults m_defaults;
    NotificationCenter m_center;
    ToastLog m_toasts;
    Posts m_posts;
    // Declared last and so destroyed first, while the services it was given still exist.
    std::unique_ptr<AudioDeviceManager> m_manager;
};

TEST_F(AudioDeviceManagerTest, ListsTheMicrophonesInServerOrderWithoutMonitors) {
    const AudioDeviceManager& manager = makeManager();
    const QList<AudioInputDevice> expected{
        {kUsb, QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic")},
        {kBuiltIn, QStringLiteral("alsa_input.pci-internal"), QStringLiteral("Internal Mic")},
        {kHeadset, QStringLiteral("bluez_input.headset"), QStringLiteral("Headset")}};
    EXPECT_EQ(manager.availableDevices(), expected);
}

TEST_F(AudioDeviceManagerTest, SettlesTheSelectionAtStartFromTheStoredModeAndChoice) {
    // One start of the manager: what is stored beforehand, then the mode, the selection, the saved
    // uid and the posts expected right after construction.
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> stored;
        AudioInputMode mode;
        std::optional<std::uint32_t> selected;
        QString savedUid;  // empty: no key
        std::vector<std::string> posts;
    };
    // Together the rows show that a start posts "changed" only when it has to pick a device
    // itself. System default mode selects nothing, and a saved device that is still present is
    // restored silently. Mode names match case-sensitively, so "custom device" counts as no stored
    // mode.
    const Case cases[] = {
        {"nothing stored", [](UserDefaults&) {}, AudioInputMode::systemDefault, std::nullopt, {}, {}},
        {"a mode in other letter case",
         [](UserDefaults& d) { d.setString(kModeKey, QStringLiteral("custom device")); },
         AudioInputMode::systemDefault,
         std::nullopt,
         {},
         {}},
        {"custom, the saved device is there",
         [](UserDefaults& d) {
             d.setString(kModeKey, QStringLiteral("Custom Device"));
             d.setString(kUidKey, QStringLiteral("bluez_input.headset"));
         },
         AudioInputMode::custom,
         kHeadset,
         QStringLiteral("bluez_input.headset"),
         {}},
        {"custom, the saved device was unplugged",
         [](UserDefaults& d) {
             // The saved uid matches no source, so the built-in device is selected and its uid
             // overwrites the stale one.
             d.setString(kModeKey, QStringLiteral("Custom Device"));
             d.setString(kUidKey, QStringLiteral("alsa_input.usb-gone"));
         },
         AudioInputMode::custom,
         kBuiltIn,
         QStringLiteral("alsa_input.pci-internal"),
         {"changed"}},
        {"custom, nothing saved",
         [](UserDefaults& d) { d.setString(kModeKey, QStringLiteral("Custom Device")); },
         AudioInputMode::custom,
         kBuiltIn,
         QStringLiteral("alsa_input.pci-internal"),
         {"changed"}},
        {"prioritized, the first choice absent",
         [](UserDefaults& d) {
             // Lower numbers win. Priority 0 is absent, so the headset with 1 beats the USB
             // microphone with 2, although that one comes earlier in the list. A device found by
             // priority is not saved under the uid key.
             d.setString(kModeKey, QStringLiteral("Prioritized"));
             PrioritizedDevice::store(d, {{QStringLiteral("alsa_input.usb-gone"), QStringLiteral("Gone"), 0},
                                          {QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"), 2},
                                          {QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"), 1}});
         },
         AudioInputMode::prioritized,
         kHeadset,
         {},
         {"changed"}},
        {"prioritized, equal priorities keep list order",
         [](UserDefaults& d) {
             d.setString(kModeKey, QStringLiteral("Prioritized"));
             PrioritizedDevice::store(d, {{QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"), 1},
                                          {QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"), 1}});
         },
         AudioInputMode::prioritized,
         kUsb,
         {},
         {"changed"}},
        {"prioritized, nothing matches: the built-in one",
         [](UserDefaults& d) {
             // With no listed device present, the built-in fallback is selected and, unlike a
             // match by priority, its uid is saved.
             d.setString(kModeKey, QStringLiteral("Prioritized"));
             PrioritizedDevice::store(d, {{QStringLiteral("elsewhere"), QStringLiteral("Elsewhere"), 0}});
         },
         AudioInputMode::prioritized,
         kBuiltIn,
         QStringLiteral("alsa_input.pci-internal"),
         {"changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one defaults store, so the keys of the previous case, including those
        // its manager saved, have to go first.
        for (const QString& key : {kModeKey, kUidKey, QString::fromLatin1(PrioritizedDevice::kDefaultsKey)}) {
            m_defaults.remove(key);
        }
        // Has to come before makeManager, because the expected posts are sent during construction.
        m_posts.seen.clear();
        c.stored(m_defaults);
        const AudioDeviceManager& manager = makeManager();
        EXPECT_EQ(manager.inputMode(), c.mode);
        EXPECT_EQ(manager.selectedDeviceId(), c.selected);
        // Checked apart from the text below, since an absent key and a stored empty string would
        // both read as empty.
        EXPECT_EQ(m_defaults.contains(kUidKey), !c.savedUid.isEmpty());
        EXPECT_EQ(m_defaults.string(kUidKey), c.savedUid);
        EXPECT_EQ(m_posts.seen, c.posts);
    }
}

TEST_F(AudioDeviceManagerTest, TheCurrentDeviceFollowsTheModeAndFallsBackToTheBuiltInOne) {
    AudioDeviceManager& manager = makeManager();
    EXPECT_EQ(manager.getCurrentDevice(), kUsb) << "the server's default";
    // No signal is emitted here: in system default mode the server's default is looked up at each
    // call.
    m_hal.defaultSourceId = kHeadset;
    EXPECT_EQ(manager.getCurrentDevice(), kHeadset) << "followed without any notice";
    m_hal.defaultSourceId = 10;
    EXPECT_EQ(manager.getCurrentDevice(), kBuiltIn) << "a monitor is no default microphone";

    manager.selectDeviceAndSwitchToCustomMode(kHeadset);
    EXPECT_EQ(manager.getCurrentDevice(), kHeadset);
    m_hal.removeSource(kHeadset);
    // Removing a source from the fake tells the manager nothing by itself, so the list is reloaded
    // by hand.
    manager.loadAvailableDevices();
    EXPECT_EQ(manager.getCurrentDevice(), kBuiltIn);

    // No built-in microphone: the first listed one.
    m_hal.removeSource(kBuiltIn);
    manager.loadAvailableDevices();
    EXPECT_EQ(manager.getCurrentDevice(), kUsb);
    m_hal.removeSource(kUsb);
    manager.loadAvailableDevices();
    // Only the monitor is left on the server. 0 stands for no device, while the selection becomes
    // empty rather than 0.
    EXPECT_EQ(manager.getCurrentDevice(), 0U);
    EXPECT_FALSE(manager.selectedDeviceId().has_value());
    EXPECT_FALSE(manager.isInputVolumeAvailable());
}

TEST_F(AudioDeviceManagerTest, ReactsToAMicrophoneGoingAwayByModeAndByWhetherARecordingRuns) {
    // One disappearance: the mode, the device in use, whether a recording runs and the ids
    // removed, then the device and posts expected afterwards. For system default, selectedAfter is
    // compared with the current device, not with the selection.
    struct Case {
        const char* name;
        AudioInputMode mode;
        std::uint32_t selected;
        bool recording;
        std::vector<std::uint32_t> unplugged;
        std::optional<std::uint32_t> selectedAfter;
        std::vector<std::string> posts;
    };
    // While recording in custom or prioritized mode, losing the recorded device asks for a switch
    // and posts no "changed"; losing another one in custom mode posts nothing. With no device left
    // the selection stays and "toggle" is posted. Idle in prioritized mode, one "changed" comes
    // when the selection holds and two when it moves from the headset to USB.
    const Case cases[] = {
        {"system default, recording", AudioInputMode::systemDefault, kUsb, true, {kHeadset}, kUsb, {"changed"}},
        {"system default, idle", AudioInputMode::systemDefault, kUsb, false, {kUsb}, kBuiltIn, {"changed"}},
        {"custom, recording, the recorded one", AudioInputMode::custom, kUsb, true, {kUsb}, kBuiltIn, {"switch:4"}},
        {"custom, recording, another one", AudioInputMode::custom, kUsb, true, {kHeadset}, kUsb, {}},
        {"custom, recording, the last one",
         AudioInputMode::custom,
         kUsb,
         true,
         {kBuiltIn, kHeadset, kUsb},
         kUsb,
         {"toggle"}},
        {"custom, idle, the selected one", AudioInputMode::custom, kUsb, false, {kUsb}, kBuiltIn, {"changed"}},
        {"prioritized, recording, the recorded one",
         AudioInputMode::prioritized,
         kHeadset,
         true,
         {kHeadset},
         kUsb,
         {"switch:3"}},
        {"prioritized, idle, another one",
         AudioInputMode::prioritized,
         kHeadset,
         false,
         {kBuiltIn},
         kHeadset,
         {"changed"}},
        {"prioritized, idle, the selected one",
         AudioInputMode::prioritized,
         kHeadset,
         false,
         {kHeadset},
         kUsb,
         {"changed", "changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores what the previous case unplugged. This drops the monitor as well, so the
        // last-device case really leaves the server empty.
        m_hal.sources.clear();
        m_hal.addSource(kUsb, QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"));
        m_hal.addSource(kBuiltIn, QStringLiteral("alsa_input.pci-internal"), QStringLiteral("Internal Mic"), true);
        m_hal.addSource(kHeadset, QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"));
        setPriorities({{QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"), 0},
                       {QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"), 1}});
        m_defaults.setString(kModeKey, audioInputModeRawValue(c.mode));
        AudioDeviceManager& manager = makeManager();
        // In custom mode a start would restore whatever uid an earlier case left behind, so the
        // device is chosen explicitly. The other modes reach theirs through the server's default
        // or the priority list.
        if (c.mode == AudioInputMode::custom) {
            manager.selectDevice(c.selected);
        }
        ASSERT_EQ(manager.getCurrentDevice(), c.selected);
        const QString savedUid = m_defaults.string(kUidKey);
        manager.setRecordingActive(c.recording);
        // Drops the posts from construction and setup, so that only the reaction to the unplugging
        // is compared.
        m_posts.seen.clear();

        // All sources go before the single signal below, so the manager sees them vanish in one
        // step.
        for (const std::uint32_t id : c.unplugged) {
            m_hal.removeSource(id);
        }
        Q_EMIT m_hal.sourcesChanged();
        EXPECT_EQ(m_posts.seen, c.posts);
        if (c.mode != AudioInputMode::systemDefault) {
            EXPECT_EQ(manager.selectedDeviceId(), c.selectedAfter);
        } else {
            EXPECT_EQ(manager.getCurrentDevice(), *c.selectedAfter);
        }
        if (c.recording) {
            EXPECT_EQ(m_defaults.string(kUidKey), savedUid) << "a replacement mid-recording is not saved";
        }
    }
}

TEST_F(AudioDeviceManagerTest, AnUnreadableListKeepsTheOldOneAndSkipsTheFollowUp) {
    AudioDeviceManager& manager = makeManager();
    const auto before = manager.availableDevices();
    // The failure affects the next read only, as the manager already loaded its list at
    // construction. The completion callback must then not run, since callers would take the old
    // list for a fresh one.
    m_hal.failure = AudioHalError{AudioHalError::Kind::serviceNotResponding, 0};
    bool completed = false;
    manager.loadAvailableDevices([&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(manager.availableDevices(), before);
}

TEST_F(AudioDeviceManagerTest, ChoosingADeviceOrModeSavesItAndAnnouncesIt) {
    AudioDeviceManager& manager = makeManager();
    // Mode and device both change here, yet only one "changed" is expected.
    manager.selectDeviceAndSwitchToCustomMode(kHeadset);
    EXPECT_EQ(manager.inputMode(), AudioInputMode::custom);
    EXPECT_EQ(m_defaults.string(kModeKey), QStringLiteral("Custom Device"));
    EXPECT_EQ(m_defaults.string(kUidKey), QStringLiteral("bluez_input.headset"));
    EXPECT_EQ(m_posts.seen, std::vector<std::string>{"changed"});

    // A device that is not listed falls back to the built-in one and leaves the mode as it is.
    m_posts.seen.clear();
    manager.selectInputMode(AudioInputMode::systemDefault);
    // The id 99 belongs to no source. The built-in device is selected and saved instead, and this
    // call and the mode change before it make two posts in total.
    manager.selectDeviceAndSwitchToCustomMode(99);
    EXPECT_EQ(manager.inputMode(), AudioInputMode::systemDefault);
    EXPECT_EQ(manager.selectedDeviceId(), kBuiltIn);
    EXPECT_EQ(m_defaults.string(kUidKey), QStringLiteral("alsa_input.pci-internal"));
    EXPECT_EQ(m_posts.seen, (std::vector<std::string>{"changed", "changed"}));
}

TEST_F(AudioDeviceManagerTest, WarnsOnceWhenTheInputVolumeIsBelowTheThreshold) {
    // One step in a sequence: rows share a manager and build on the level last warned about, so
    // their order matters.
    struct Check {
        std::optional<double> threshold;  // stored under the key; none: absent
        float volume;
        QString toast;  // empty: none
    };
    const QString tail =
        QStringLiteral("% \u2014 quiet speech may be missed. Raise it in Settings \u203A Sound & Mic.");
    // 0.3 warns once, and 0.302 counts as the same level. Rising to 0.6 re-arms the warning, so
    // 0.3 warns again. A different low level warns at once: 0.125 is 12.5 percent, shown as 13. A
    // threshold of 0 or less turns the warning off.
    const Check checks[] = {
        {std::nullopt, 0.3F, QStringLiteral("Mic input level is 30") + tail},
        {std::nullopt, 0.3F, {}},
        {std::nullopt, 0.302F, {}},
        {std::nullopt, 0.6F, {}},
        {std::nullopt, 0.3F, QStringLiteral("Mic input level is 30") + tail},
        {std::nullopt, 0.125F, QStringLiteral("Mic input level is 13") + tail},
        {0.2, 0.125F, {}},  // already warned at this level
        {0.2, 0.15F, QStringLiteral("Mic input level is 15") + tail},
        {0.1, 0.15F, {}},
        {0.0, 0.01F, {}},
        {-1.0, 0.01F, {}},
    };
    AudioDeviceManager& manager = makeManager();
    for (const Check& check : checks) {
        SCOPED_TRACE(check.volume);
        if (check.threshold) {
            // A stored threshold stays for later rows, which is why the rows relying on the
            // built-in default come first.
            m_defaults.setDouble(kThresholdKey, *check.threshold);
        }
        // sources[0] is the USB microphone, added first by the fixture and also the server's
        // default, so it is the current device.
        m_hal.sources[0].volume = check.volume;
        m_toasts.messages.clear();
        manager.warnIfInputLevelLow();
        // The check also publishes the volume it reads, exactly and without a rounding tolerance:
        // after 0.3 it reports 0.302. With the warning turned off, nothing is asserted about the
        // published value.
        if (!check.threshold || *check.threshold > 0) {
            EXPECT_EQ(manager.inputVolume(), check.volume);
        }
        if (check.toast.isEmpty()) {
            EXPECT_TRUE(m_toasts.messages.empty());
        } else {
            ASSERT_EQ(m_toasts.messages, std::vector<QString>{check.toast});
            EXPECT_EQ(m_toasts.types.back(), NotificationType::warning);
            EXPECT_EQ(m_toasts.durations.back(), 6.0);
        }
    }

    // An unreadable volume warns of nothing.
    m_defaults.remove(kThresholdKey);
    // The fake still holds 0.01, a level not yet warned about and below the default threshold, so
    // the silence comes from the failed read alone.
    m_hal.volumeFailures.emplace(kUsb, AudioHalError{AudioHalError::Kind::operationFailed, 0});
    m_toasts.messages.clear();
    manager.warnIfInputLevelLow();
    EXPECT_TRUE(m_toasts.messages.empty());
}

TEST_F(AudioDeviceManagerTest, SetsAndFollowsTheInputVolumeOfTheCurrentDevice) {
    AudioDeviceManager& manager = makeManager();
    ASSERT_TRUE(manager.isInputVolumeAvailable());
    struct Case {
        float set;
        float published;
    };
    // Values are limited to the range 0 to 1 before they are published and written, so 1.5 becomes
    // 1 and -0.5 becomes 0. NaN needs its own handling: it fails every comparison, so a plain
    // clamp would let it through.
    for (const Case c : {Case{1.5F, 1.0F}, Case{-0.5F, 0.0F}, Case{std::nanf(""), 0.0F}, Case{0.42F, 0.42F}}) {
        m_hal.volumeWrites.clear();
        manager.setInputVolume(c.set);
        EXPECT_EQ(manager.inputVolume(), c.published);
        // Exactly one write, to the current device, with the limited value rather than the
        // requested one.
        EXPECT_EQ(m_hal.volumeWrites, (std::vector<std::pair<std::uint32_t, float>>{{kUsb, c.published}}));
    }

    // Reports of the current device move the published value, unless the step is only rounding.
    Q_EMIT m_hal.sourceVolumeChanged(kUsb, 0.7F);
    EXPECT_EQ(manager.inputVolume(), 0.7F);
    // A step of 0.003 is treated as rounding and the published value stays at 0.7.
    Q_EMIT m_hal.sourceVolumeChanged(kUsb, 0.703F);
    EXPECT_EQ(manager.inputVolume(), 0.7F);
    Q_EMIT m_hal.sourceVolumeChanged(kHeadset, 0.1F);
    EXPECT_EQ(manager.inputVolume(), 0.7F) << "another device";

    // A device whose volume cannot be read: only the published value changes.
    m_hal.volumeFailures.emplace(kUsb, AudioHalError{AudioHalError::Kind::operationFailed, 0});
    // The manager notices the failure only when it reads again, so the refresh is needed before
    // availability changes.
    manager.refreshInputVolume();
    EXPECT_FALSE(manager.isInputVolumeAvailable());
    // The loop's last write of 0.42 is still recorded and would hide whether the next call writes
    // anything.
    m_hal.volumeWrites.clear();
    manager.setInputVolume(0.2F);
    EXPECT_EQ(manager.inputVolume(), 0.2F);
    EXPECT_TRUE(m_hal.volumeWrites.empty());
}

TEST_F(AudioDeviceManagerTest, ThePriorityListCanBeEditedAndIsKeptInTheDefaults) {
    AudioDeviceManager& manager = makeManager();
    manager.addPrioritizedDevice(QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"));
    manager.addPrioritizedDevice(QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"));
    // Adding a uid that is already listed changes nothing: the list keeps two entries, with
    // priorities 0 and 1 in the order they were added.
    manager.addPrioritizedDevice(QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"));
    const QList<PrioritizedDevice> added{{QStringLiteral("bluez_input.headset"), QStringLiteral("Headset"), 0},
                                         {QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"), 1}};
    EXPECT_EQ(manager.prioritizedDevices(), added);
    EXPECT_EQ(PrioritizedDevice::load(m_defaults), added);

    // The entries are passed in swapped order but still carry their old numbers, 1 and 0. After
    // the headset is removed the USB microphone must hold 0, so numbers follow position and leave
    // no gap.
    manager.updatePriorities({added[1], added[0]});
    manager.removePrioritizedDevice(QStringLiteral("bluez_input.headset"));
    const QList<PrioritizedDevice> edited{{QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"), 0}};
    EXPECT_EQ(PrioritizedDevice::load(m_defaults), edited);
    // A fresh manager proves the list is read back from the defaults. The call destroys the
    // previous one, so manager must not be used after this.
    EXPECT_EQ(makeManager().prioritizedDevices(), edited);
}

}  // namespace
