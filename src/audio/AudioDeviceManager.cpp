#include "audio/AudioDeviceManager.h"

#include "audio/ToastPresenter.h"
#include "core/AppNotifications.h"
#include "platform/audio/AudioHal.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"

#include <algorithm>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcAudioDeviceManager, "AudioDeviceManager")

namespace {

}  // namespace

AudioDeviceManager::AudioDeviceManager(Services services, QObject* parent)
    : QObject(parent),
      m_hal(services.hal),
      m_defaults(services.defaults),
      m_notifications(services.notifications),
      m_toasts(services.toasts) {
    loadPrioritizedDevices();
    const auto stored = audioInputModeFromRawValue(m_defaults.string(QString::fromLatin1(kAudioInputModeDefaultsKey)));
    m_inputMode = stored.value_or(AudioInputMode::systemDefault);
    loadAvailableDevices([this] { initializeSelectedDevice(); });

    connect(&m_hal, &AudioHal::sourcesChanged, this, &AudioDeviceManager::handleDeviceListChange);
    connect(&m_hal, &AudioHal::sourceVolumeChanged, this, &AudioDeviceManager::handleVolumeChange);
}

AudioDeviceManager& AudioDeviceManager::shared() {
    static AudioHal* hal = AudioHal::create().release();
    static auto* manager = new AudioDeviceManager(
        {*hal, UserDefaults::standard(), NotificationCenter::defaultCenter(), ToastPresenter::current()});
    return *manager;
}

void AudioDeviceManager::loadPrioritizedDevices() {
    // A missing or unreadable list is an empty one; the settings pane writes a fresh one.
    m_prioritizedDevices = PrioritizedDevice::load(m_defaults).value_or(QList<PrioritizedDevice>{});
}

void AudioDeviceManager::initializeSelectedDevice() {
    switch (m_inputMode) {
    case AudioInputMode::systemDefault:
        qCInfo(lcAudioDeviceManager, "Using System Default mode");
        break;
    case AudioInputMode::custom: {
        const QString key = QString::fromLatin1(kSelectedDeviceUidKey);
        if (!m_defaults.contains(key)) {
            fallbackToDefaultDevice();
            break;
        }
        const QString savedUid = m_defaults.string(key);
        const auto match = std::find_if(m_availableDevices.begin(), m_availableDevices.end(),
                                        [&](const AudioInputDevice& device) { return device.uid == savedUid; });
        if (match != m_availableDevices.end()) {
            setSelectedDeviceId(match->id);
        } else {
            qCCritical(lcAudioDeviceManager, "Saved device UID %s is no longer available", qUtf8Printable(savedUid));
            m_defaults.remove(key);
            fallbackToDefaultDevice();
        }
        break;
    }
    case AudioInputMode::prioritized:
        selectHighestPriorityAvailableDevice();
        break;
    }
    refreshInputVolume();
}

void AudioDeviceManager::loadAvailableDevices(const std::function<void()>& completion) {
    const auto sources = m_hal.inputSources();
    if (!sources) {
        qCCritical(lcAudioDeviceManager, "Error getting audio devices: %d", sources.error().pulseError);
        return;
    }
    QList<AudioInputDevice> devices;
    for (const AudioSource& source : sources.value()) {
        devices.append(AudioInputDevice{source.id, source.uid, source.name});
    }
    if (devices != m_availableDevices) {
        m_availableDevices = std::move(devices);
        Q_EMIT availableDevicesChanged();
    }

    if (m_selectedDeviceId && !isDeviceAvailable(*m_selectedDeviceId)) {
        qCCritical(lcAudioDeviceManager, "Currently selected device is no longer available");
        // Mid-recording the list handler decides, so that the capture is switched in place.
        if (!m_isRecordingActive) {
            if (m_inputMode == AudioInputMode::prioritized) {
                selectHighestPriorityAvailableDevice();
            } else {
                fallbackToDefaultDevice();
            }
        }
    }
    if (completion) {
        completion();
    }
}

bool AudioDeviceManager::isDeviceAvailable(std::uint32_t id) const {
    return listedDevice(id) != nullptr;
}

const AudioInputDevice* AudioDeviceManager::listedDevice(std::uint32_t id) const {
    const auto found = std::find_if(m_availableDevices.begin(), m_availableDevices.end(),
                                    [id](const AudioInputDevice& device) { return device.id == id; });
    return found == m_availableDevices.end() ? nullptr : &*found;
}

std::optional<std::uint32_t> AudioDeviceManager::getSystemDefaultDevice() {
    const auto source = m_hal.defaultInputSource();
    if (!source) {
        qCCritical(lcAudioDeviceManager, "Failed to get system default device: %d", source.error().pulseError);
        return std::nullopt;
    }
    if (!source.value()) {
        qCCritical(lcAudioDeviceManager, "Failed to get system default device: %d", 0);
        return std::nullopt;
    }
    return source.value()->id;
}

std::optional<std::uint32_t> AudioDeviceManager::findBestAvailableDevice() {
    // Read afresh: a listed device may have gone since the list was made.
    for (const AudioInputDevice& device : m_availableDevices) {
        const auto source = m_hal.sourceById(device.id);
        if (source && source.value().isBuiltIn) {
            return device.id;
        }
    }
    if (m_availableDevices.isEmpty()) {
        return std::nullopt;
    }
    const AudioInputDevice& first = m_availableDevices.first();
    qCCritical(lcAudioDeviceManager, "No built-in device found, using: %s", qUtf8Printable(first.name));
    return first.id;
}

void AudioDeviceManager::fallbackToDefaultDevice() {
    qCInfo(lcAudioDeviceManager, "Current device unavailable, selecting new device...");
    const auto best = findBestAvailableDevice();
    if (!best) {
        qCCritical(lcAudioDeviceManager, "No input devices available!");
        setSelectedDeviceId(std::nullopt);
        refreshInputVolume();
        postDeviceChanged();
        return;
    }
    const QString name = getDeviceName(*best).value_or(QStringLiteral("Unknown Device"));
    qCInfo(lcAudioDeviceManager, "Auto-selecting new device: %s", qUtf8Printable(name));
    selectDevice(*best);
}

void AudioDeviceManager::selectDevice(std::uint32_t id) {
    const AudioInputDevice* device = listedDevice(id);
    if (device == nullptr) {
        qCCritical(lcAudioDeviceManager, "Attempted to select unavailable device: %u", id);
        fallbackToDefaultDevice();
        return;
    }
    const QString uid = device->uid;
    setSelectedDeviceId(id);
    m_defaults.setString(QString::fromLatin1(kSelectedDeviceUidKey), uid);
    refreshInputVolume();
    postDeviceChanged();
}

void AudioDeviceManager::selectDeviceAndSwitchToCustomMode(std::uint32_t id) {
    const AudioInputDevice* device = listedDevice(id);
    if (device == nullptr) {
        qCCritical(lcAudioDeviceManager, "Attempted to select unavailable device: %u", id);
        fallbackToDefaultDevice();
        return;
    }
    const QString uid = device->uid;
    setInputModeValue(AudioInputMode::custom);
    setSelectedDeviceId(id);
    m_defaults.setString(QString::fromLatin1(kAudioInputModeDefaultsKey),
                         audioInputModeRawValue(AudioInputMode::custom));
    m_defaults.setString(QString::fromLatin1(kSelectedDeviceUidKey), uid);
    refreshInputVolume();
    postDeviceChanged();
}

void AudioDeviceManager::selectInputMode(AudioInputMode mode) {
    setInputModeValue(mode);
    m_defaults.setString(QString::fromLatin1(kAudioInputModeDefaultsKey), audioInputModeRawValue(mode));
    if (!m_selectedDeviceId) {
        if (mode == AudioInputMode::custom && !m_availableDevices.isEmpty()) {
            selectDevice(m_availableDevices.first().id);
        } else if (mode == AudioInputMode::prioritized) {
            selectHighestPriorityAvailableDevice();
        }
    }
    refreshInputVolume();
    postDeviceChanged();
}

QList<std::uint32_t> AudioDeviceManager::prioritizedAvailableDevices() const {
    QList<PrioritizedDevice> ranked = m_prioritizedDevices;
    // Stable: of two equal priorities the one earlier in the stored list wins.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const PrioritizedDevice& a, const PrioritizedDevice& b) { return a.priority < b.priority; });
    QList<std::uint32_t> ids;
    for (const PrioritizedDevice& wanted : ranked) {
        const auto listed = std::find_if(m_availableDevices.begin(), m_availableDevices.end(),
                                         [&](const AudioInputDevice& device) { return device.uid == wanted.id; });
        if (listed != m_availableDevices.end() && !ids.contains(listed->id)) {
            ids.append(listed->id);
        }
    }
    return ids;
}

void AudioDeviceManager::selectHighestPriorityAvailableDevice() {
    QList<PrioritizedDevice> ranked = m_prioritizedDevices;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const PrioritizedDevice& a, const PrioritizedDevice& b) { return a.priority < b.priority; });
    for (const PrioritizedDevice& wanted : ranked) {
        const auto listed = std::find_if(m_availableDevices.begin(), m_availableDevices.end(),
                                         [&](const AudioInputDevice& device) { return device.uid == wanted.id; });
        if (listed != m_availableDevices.end()) {
            // Not saved as the custom choice: the priority list is what the user chose.
            setSelectedDeviceId(listed->id);
            qCInfo(lcAudioDeviceManager, "Selected prioritized device: %s", qUtf8Printable(wanted.name));
            refreshInputVolume();
            postDeviceChanged();
            return;
        }
    }
    fallbackToDefaultDevice();
}

std::uint32_t AudioDeviceManager::getCurrentDevice() {
    switch (m_inputMode) {
    case AudioInputMode::systemDefault:
        if (const auto system = getSystemDefaultDevice()) {
            return *system;
        }
        break;
    case AudioInputMode::custom:
        if (m_selectedDeviceId && isDeviceAvailable(*m_selectedDeviceId)) {
            return *m_selectedDeviceId;
        }
        break;
    case AudioInputMode::prioritized:
        if (const auto ranked = prioritizedAvailableDevices(); !ranked.isEmpty()) {
            return ranked.first();
        }
        break;
    }
    return findBestAvailableDevice().value_or(0);
}

void AudioDeviceManager::handleDeviceListChange() {
    qCInfo(lcAudioDeviceManager, "Device list change detected");
    loadAvailableDevices([this] {
        if (m_inputMode == AudioInputMode::systemDefault) {
            refreshInputVolume();
            postDeviceChanged();
            return;
        }
        if (m_isRecordingActive) {
            if (!m_selectedDeviceId || isDeviceAvailable(*m_selectedDeviceId)) {
                return;
            }
            qCCritical(lcAudioDeviceManager, "Recording device %u no longer available - requesting switch",
                       *m_selectedDeviceId);
            std::optional<std::uint32_t> replacement;
            if (m_inputMode == AudioInputMode::prioritized) {
                if (const auto ranked = prioritizedAvailableDevices(); !ranked.isEmpty()) {
                    replacement = ranked.first();
                } else {
                    qCCritical(lcAudioDeviceManager, "No priority devices available, using fallback");
                }
            }
            if (!replacement) {
                replacement = findBestAvailableDevice();
            }
            if (replacement) {
                // Only for this recording: the saved choice still names the device that went away.
                setSelectedDeviceId(replacement);
                m_notifications.post(AppNotifications::makeAudioDeviceSwitchRequired(*replacement));
            } else {
                qCCritical(lcAudioDeviceManager, "No audio input devices available!");
                m_notifications.post(AppNotifications::toggleMiniRecorder);
            }
            return;
        }
        if (m_inputMode == AudioInputMode::prioritized) {
            selectHighestPriorityAvailableDevice();
        } else if (m_selectedDeviceId && !isDeviceAvailable(*m_selectedDeviceId)) {
            fallbackToDefaultDevice();
        }
    });
}

std::optional<float> AudioDeviceManager::getInputVolume(std::uint32_t id) {
    const auto volume = m_hal.sourceVolume(id);
    if (!volume) {
        return std::nullopt;
    }
    return volume.value();
}

void AudioDeviceManager::refreshInputVolume() {
    const std::uint32_t device = getCurrentDevice();
    if (device == 0) {
        setInputVolumeAvailable(false);
        return;
    }
    // Every source the server lists has a volume it lets clients set, so readable means settable.
    const auto volume = getInputVolume(device);
    setInputVolumeAvailable(volume.has_value());
    if (volume) {
        setInputVolumeValue(*volume);
    }
    updateVolumeListener(device);
}

void AudioDeviceManager::setInputVolume(float volume) {
    const float clamped = std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F);
    setInputVolumeValue(clamped);
    const std::uint32_t device = getCurrentDevice();
    if (device != 0 && m_isInputVolumeAvailable) {
        if (const auto written = m_hal.setSourceVolume(device, clamped); !written) {
            qCWarning(lcAudioDeviceManager).noquote()
                << "Could not set the input volume of device" << device << ":" << written.error().description();
        }
    }
}

void AudioDeviceManager::updateVolumeListener(std::uint32_t id) {
    // The server reports every source's volume; only the followed device's reports are taken.
    m_volumeListenerDeviceId = id;
}

void AudioDeviceManager::handleVolumeChange(std::uint32_t id, float volume) {
    if (id == 0 || id != m_volumeListenerDeviceId || id != getCurrentDevice()) {
        return;
    }
    if (std::fabs(volume - m_inputVolume) > kVolumeTolerance) {
        setInputVolumeValue(volume);
    }
}

float AudioDeviceManager::lowInputWarningThreshold() const {
    const QString key = QString::fromLatin1(kLowInputWarningThresholdKey);
    if (!m_defaults.object(key).isValid()) {
        return kDefaultLowInputWarningThreshold;
    }
    return static_cast<float>(m_defaults.doubleValue(key, 0.0));
}

void AudioDeviceManager::warnIfInputLevelLow() {
    const float threshold = lowInputWarningThreshold();
    if (!(threshold > 0.0F)) {
        return;
    }
    const std::uint32_t device = getCurrentDevice();
    if (device == 0) {
        return;
    }
    const auto level = getInputVolume(device);
    if (!level) {
        return;
    }
    setInputVolumeValue(*level);
    if (*level >= threshold) {
        m_warnedAtVolume.reset();
        return;
    }
    if (m_warnedAtVolume && std::fabs(*m_warnedAtVolume - *level) < kVolumeTolerance) {
        return;
    }
    m_warnedAtVolume = *level;
    const float percent = *level * 100.0F;
    qCInfo(lcAudioDeviceManager, "Input level %ld%% is below the %ld%% warning threshold", static_cast<long>(percent),
           static_cast<long>(threshold * 100.0F));
    m_toasts.show(QStringLiteral("Mic input level is ") + QString::number(std::lround(percent)) +
                      QStringLiteral("% \u2014 quiet speech may be missed. Raise it in Settings \u203A Sound & Mic."),
                  NotificationType::warning, kLowInputToastSeconds);
}

std::optional<QString> AudioDeviceManager::getSystemDefaultDeviceName() {
    const auto id = getSystemDefaultDevice();
    return id ? getDeviceName(*id) : std::nullopt;
}

std::optional<QString> AudioDeviceManager::getDeviceName(std::uint32_t id) {
    if (id == 0) {
        return std::nullopt;
    }
    const auto source = m_hal.sourceById(id);
    if (!source) {
        return std::nullopt;
    }
    return source.value().name;
}

void AudioDeviceManager::savePrioritizedDevices() {
    PrioritizedDevice::store(m_defaults, m_prioritizedDevices);
}

void AudioDeviceManager::addPrioritizedDevice(const QString& uid, const QString& name) {
    if (std::any_of(m_prioritizedDevices.begin(), m_prioritizedDevices.end(),
                    [&](const PrioritizedDevice& device) { return device.id == uid; })) {
        return;
    }
    qint64 lowest = -1;
    for (const PrioritizedDevice& device : m_prioritizedDevices) {
        lowest = std::max(lowest, device.priority);
    }
    m_prioritizedDevices.append(PrioritizedDevice{uid, name, lowest + 1});
    savePrioritizedDevices();
    Q_EMIT prioritizedDevicesChanged();
}

void AudioDeviceManager::removePrioritizedDevice(const QString& uid) {
    const auto removed =
        m_prioritizedDevices.removeIf([&](const PrioritizedDevice& device) { return device.id == uid; });
    if (removed > 0) {
        savePrioritizedDevices();
        Q_EMIT prioritizedDevicesChanged();
    }
}

void AudioDeviceManager::updatePriorities(const QList<PrioritizedDevice>& devices) {
    QList<PrioritizedDevice> renumbered = devices;
    for (qsizetype i = 0; i < renumbered.size(); ++i) {
        renumbered[i].priority = i;
    }
    m_prioritizedDevices = std::move(renumbered);
    savePrioritizedDevices();
    Q_EMIT prioritizedDevicesChanged();
}

void AudioDeviceManager::setSelectedDeviceId(std::optional<std::uint32_t> id) {
    if (m_selectedDeviceId != id) {
        m_selectedDeviceId = id;
        Q_EMIT selectedDeviceIdChanged();
    }
}

void AudioDeviceManager::setInputModeValue(AudioInputMode mode) {
    if (m_inputMode != mode) {
        m_inputMode = mode;
        Q_EMIT inputModeChanged();
    }
}

void AudioDeviceManager::setInputVolumeValue(float volume) {
    if (m_inputVolume != volume) {
        m_inputVolume = volume;
        Q_EMIT inputVolumeChanged();
    }
}

void AudioDeviceManager::setInputVolumeAvailable(bool available) {
    if (m_isInputVolumeAvailable != available) {
        m_isInputVolumeAvailable = available;
        Q_EMIT isInputVolumeAvailableChanged();
    }
}

void AudioDeviceManager::postDeviceChanged() {
    m_notifications.post(kDeviceChangedNotification);
}
