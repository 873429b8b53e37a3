#pragma once

#include "audio/AudioInputDevice.h"
#include "audio/AudioInputMode.h"
#include "audio/PrioritizedDevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class AudioHal;
class NotificationCenter;
class ToastPresenter;
class UserDefaults;

// The process-wide keeper of the microphone choice: lists the microphones, remembers which one the
// user wants under one of three modes, tells the recorder which one to record from at any moment,
// follows that device's input volume, reacts when microphones come and go (also mid-recording), and
// warns when the input volume is too low to catch quiet speech.
//
// Main thread only. The sound server's news arrive through AudioHal's signals, already on this thread.
class AudioDeviceManager : public QObject {
    Q_OBJECT

public:
    // Posted on the notification center, with no object and no user information, after any change of
    // the selected or the available microphones that the recorder should know of.
    static inline const QString kDeviceChangedNotification = QStringLiteral("AudioDeviceChanged");
    static constexpr const char* kSelectedDeviceUidKey = "selectedAudioDeviceUID";
    static constexpr const char* kLowInputWarningThresholdKey = "LowInputWarningThreshold";
    // Below half of the normal volume quiet speech starts to drown in the noise floor; 0 turns it off.
    static constexpr float kDefaultLowInputWarningThreshold = 0.5F;
    // Volume steps smaller than this are the same setting read back with rounding, not a change.
    static constexpr float kVolumeTolerance = 0.005F;
    static constexpr double kLowInputToastSeconds = 6.0;

    struct Services {
        AudioHal& hal;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        ToastPresenter& toasts;
    };

    // Reads the stored mode and priority list, lists the microphones and settles the selection.
    explicit AudioDeviceManager(Services services, QObject* parent = nullptr);

    // The process's manager over its own sound-server connection, created on first use.
    static AudioDeviceManager& shared();

    AudioHal& hal() const { return m_hal; }

    const QList<AudioInputDevice>& availableDevices() const { return m_availableDevices; }
    std::optional<std::uint32_t> selectedDeviceId() const { return m_selectedDeviceId; }
    AudioInputMode inputMode() const { return m_inputMode; }
    const QList<PrioritizedDevice>& prioritizedDevices() const { return m_prioritizedDevices; }
    float inputVolume() const { return m_inputVolume; }
    bool isInputVolumeAvailable() const { return m_isInputVolumeAvailable; }

    // Set by the recorder around each recording: a device that vanishes meanwhile is replaced in place.
    bool isRecordingActive() const { return m_isRecordingActive; }
    void setRecordingActive(bool active) { m_isRecordingActive = active; }

    // The server's default microphone; nothing when there is none or it cannot be read.
    std::optional<std::uint32_t> getSystemDefaultDevice();
    // The machine's own microphone, else the first listed; nothing when none is listed.
    std::optional<std::uint32_t> findBestAvailableDevice();
    // Re-reads the list, reacts to a selection that vanished, then calls `completion`. When the list
    // cannot be read, it stays as it was and `completion` is not called.
    void loadAvailableDevices(const std::function<void()>& completion = {});
    void selectDevice(std::uint32_t id);
    void selectDeviceAndSwitchToCustomMode(std::uint32_t id);
    void selectInputMode(AudioInputMode mode);
    // The device to record from now under the current mode; 0 when there is none.
    std::uint32_t getCurrentDevice();
    // Called once a recording has started: shows the low-level toast when due.
    void warnIfInputLevelLow();
    void refreshInputVolume();
    void setInputVolume(float volume);

    // For the settings pane; nothing in the recording path calls them.
    std::optional<QString> getSystemDefaultDeviceName();
    std::optional<QString> getDeviceName(std::uint32_t id);
    void savePrioritizedDevices();
    // Appends at the lowest preference; a device already listed stays where it is.
    void addPrioritizedDevice(const QString& uid, const QString& name);
    void removePrioritizedDevice(const QString& uid);
    // Takes the list in the given order, renumbering the priorities 0, 1, 2 ...
    void updatePriorities(const QList<PrioritizedDevice>& devices);

Q_SIGNALS:
    void availableDevicesChanged();
    void selectedDeviceIdChanged();
    void inputModeChanged();
    void prioritizedDevicesChanged();
    void inputVolumeChanged();
    void isInputVolumeAvailableChanged();

private:
    void initializeSelectedDevice();
    bool isDeviceAvailable(std::uint32_t id) const;
    const AudioInputDevice* listedDevice(std::uint32_t id) const;
    void fallbackToDefaultDevice();
    void loadPrioritizedDevices();
    // The listed devices the priority list names, most preferred first.
    QList<std::uint32_t> prioritizedAvailableDevices() const;
    void selectHighestPriorityAvailableDevice();
    void handleDeviceListChange();
    void handleVolumeChange(std::uint32_t id, float volume);
    void updateVolumeListener(std::uint32_t id);
    std::optional<float> getInputVolume(std::uint32_t id);
    float lowInputWarningThreshold() const;

    void setSelectedDeviceId(std::optional<std::uint32_t> id);
    void setInputModeValue(AudioInputMode mode);
    void setInputVolumeValue(float volume);
    void setInputVolumeAvailable(bool available);
    void postDeviceChanged();

    AudioHal& m_hal;
    UserDefaults& m_defaults;
    NotificationCenter& m_notifications;
    ToastPresenter& m_toasts;

    QList<AudioInputDevice> m_availableDevices;
    std::optional<std::uint32_t> m_selectedDeviceId;
    AudioInputMode m_inputMode = AudioInputMode::custom;
    QList<PrioritizedDevice> m_prioritizedDevices;
    float m_inputVolume = 0.5F;
    bool m_isInputVolumeAvailable = false;

    // The device whose volume changes are followed; 0 for none.
    std::uint32_t m_volumeListenerDeviceId = 0;
    bool m_isRecordingActive = false;
    std::optional<float> m_warnedAtVolume;
};
