/*
 * Runs the capture path from an opened record stream to the lookback ring or the WAV file.
 * bringUp() opens the stream, sets up the converter, publishes the ring and only then starts
 * delivery; startRecording() builds on it and turns blocks to the file, and finishFile() turns
 * them back. onBlock() runs beside these operations and learns where samples go from the fields
 * under m_handoverLock, so fields that belong together change in one hold of it. stopFully() is
 * both the teardown and the way back to a known state before a new attempt.
 */
#include "audio/CoreAudioRecorder.h"

#include "audio/AudioLevels.h"
#include "platform/audio/AudioHal.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Logging.h"

#include <QFile>

#include <thread>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcCoreAudioRecorder, "CoreAudioRecorder")

namespace {

using Kind = CoreAudioRecorderError::Kind;

// The device side is always delivered as interleaved 32-bit floats.
constexpr unsigned kDeviceBitsPerChannel = 32;

// The form factor wins over the bus, so an internal microphone on the "pci" bus reads "Built-in",
// not "PCI". A bus outside the table keeps its raw name: "isa" gives "Other (isa)".
QString transportName(const AudioSource& source) {
    if (source.formFactor == QLatin1String("internal")) {
        return QStringLiteral("Built-in");
    }
    static const struct {
        const char* bus;
        const char* name;
    } kBuses[] = {{"pci", "PCI"},
                  {"usb", "USB"},
                  {"bluetooth", "Bluetooth"},
                  {"firewire", "FireWire"},
                  {"thunderbolt", "Thunderbolt"},
                  {"hdmi", "HDMI"},
                  {"displayport", "DisplayPort"},
                  {"virtual", "Virtual"}};
    if (source.bus.isEmpty()) {
        return QStringLiteral("Unknown");
    }
    for (const auto& known : kBuses) {
        if (source.bus == QLatin1String(known.bus)) {
            return QString::fromLatin1(known.name);
        }
    }
    return QStringLiteral("Other (") + source.bus + QLatin1Char(')');
}

}  // namespace

CoreAudioRecorder::CoreAudioRecorder(AudioHal& hal, QObject* parent)
    : QObject(parent),
      m_hal(hal),
      m_headerTimer(this),
      m_averagePowerDb(AudioLevels::kNoSignalDb),
      m_peakPowerDb(AudioLevels::kNoSignalDb) {
    // The timer is only configured here; startRecording() starts it once a file is open and
    // finishFile() stops it.
    m_headerTimer.setInterval(kHeaderUpdateInterval);
    connect(&m_headerTimer, &QTimer::timeout, this, [this] { updateHeader(); });
}

CoreAudioRecorder::~CoreAudioRecorder() {
    // Delivery must end before the members go, because the stream's handlers reach the ring, the
    // file and the feed through this object.
    stopFully();
}

float CoreAudioRecorder::averagePowerDb() const {
    // The handler stores levels from its own thread, so even a single float is read under the
    // lock. Average and peak are fetched by separate calls and may therefore come from different
    // blocks.
    std::lock_guard meter(m_meterLock);
    return m_averagePowerDb;
}

float CoreAudioRecorder::peakPowerDb() const {
    std::lock_guard meter(m_meterLock);
    return m_peakPowerDb;
}

std::size_t CoreAudioRecorder::lookbackSampleCount() const {
    return m_ring ? m_ring->sampleCount() : 0;
}

// Both callbacks capture a bare `this`, so a stream opened with them has to be stopped before the
// recorder is destroyed. switchDevice() hands the same callbacks to its next stream, which then
// feeds the same ring, file and meters.
AudioRecordStreamHandlers CoreAudioRecorder::handlers() {
    AudioRecordStreamHandlers h;
    h.onBlock = [this](const AudioBlock& block) { onBlock(block); };
    h.onEvent = [this](AudioStreamEvent event) { onStreamEvent(event); };
    h.eventContext = this;
    return h;
}

// Levels are stored before the destination is looked at, so the meters follow the input in standby
// too. Destination and converter are then used in one hold of the hand-over lock, so a block goes
// whole to one place.
void CoreAudioRecorder::onBlock(const AudioBlock& block) noexcept {
    // The converter is sized for this many frames; a larger block is skipped whole, meters included.
    if (block.frames > SampleConverter::kMaxFramesPerBlock) {
        return;
    }
    if (const auto levels = AudioLevels::measure(block.samples, block.channels, block.frames)) {
        std::lock_guard meter(m_meterLock);
        m_averagePowerDb = levels->averagePowerDb;
        m_peakPowerDb = levels->peakPowerDb;
    }

    std::lock_guard handover(m_handoverLock);
    const bool toFile = m_target == Target::file && !m_lookbackPending;
    // Each destination has its own gate: m_fileLive for the file, m_liveRing for the ring. A block
    // that finds its gate shut has been measured but is neither converted nor counted.
    if (toFile ? !m_fileLive : m_liveRing == nullptr) {
        return;
    }
    // convert() is given only a frame count and relies on the channel count configured earlier; a
    // block of another layout would be read with the wrong stride.
    if (block.channels != m_converter.channels()) {
        return;
    }
    const auto samples = m_converter.convert(block.samples, block.frames);
    if (samples.empty()) {
        return;
    }
    // Counted before the samples are stored, but within the same hold of the lock. When
    // completeRecordingForQuit() sees the new count, finishFile() still has to wait for that lock,
    // so the counted block is written before the file closes.
    m_capturedSamples.fetch_add(samples.size(), std::memory_order_release);
    if (toFile) {
        appendToRecording(samples.data(), samples.size());
    } else {
        m_liveRing->write(samples.data(), samples.size());
    }
}

// Called by handOverToFile() while lookback is pending and by onBlock() after that.
// m_lookbackPending keeps the two threads from appending at the same time.
void CoreAudioRecorder::appendToRecording(const std::int16_t* samples, std::size_t count) noexcept {
    // A failed write is counted by the writer and reported by its next header update, off this thread.
    const bool written = m_file.append(samples, count);
    if (m_liveFeed == nullptr) {
        return;
    }
    if (written) {
        m_liveFeed->write(samples, count);
    } else {
        m_liveFeed->end(LiveAudioFeed::Ending::writeFailed);
    }
}

void CoreAudioRecorder::onStreamEvent(AudioStreamEvent event) {
    // The flag is all that changes here: the stream object, the file and m_isRecording stay as
    // they are until the next operation. isRunning() is false from now on, so bringUp() will
    // reopen the stream instead of reusing it.
    m_streamEnded = true;
    switch (event) {
    case AudioStreamEvent::deviceLost:
        qCWarning(lcCoreAudioRecorder, "Device %u went away; the stream delivers nothing more", m_currentDeviceId);
        break;
    case AudioStreamEvent::serviceLost:
        qCWarning(lcCoreAudioRecorder, "Lost the audio service; the stream on device %u delivers nothing more",
                  m_currentDeviceId);
        break;
    case AudioStreamEvent::failed:
        qCWarning(lcCoreAudioRecorder, "The stream on device %u failed and delivers nothing more", m_currentDeviceId);
        break;
    }
}

// After stopRecording() the stream still runs, so the next measured block replaces these values;
// after stopFully() they stay.
void CoreAudioRecorder::resetMeters() {
    std::lock_guard meter(m_meterLock);
    m_averagePowerDb = AudioLevels::kNoSignalDb;
    m_peakPowerDb = AudioLevels::kNoSignalDb;
}

void CoreAudioRecorder::logDeviceDetails(const AudioSource& source) const {
    qCInfo(lcCoreAudioRecorder, "Device info: name=%s, uid=%s", qUtf8Printable(source.name),
           qUtf8Printable(source.uid));
    const QString manufacturer = source.vendor.isEmpty() ? QStringLiteral("Unknown") : source.vendor;
    qCInfo(lcCoreAudioRecorder, "Device details: transport=%s, manufacturer=%s",
           qUtf8Printable(transportName(source)), qUtf8Printable(manufacturer));
    if (source.configuredLatency.count() > 0) {
        const auto micros = static_cast<double>(source.configuredLatency.count());
        // Microseconds times frames per second, divided by a million: 20000 µs at 48000 Hz is 960
        // frames, logged with a latency of 20.0ms.
        const auto frames = static_cast<unsigned>(micros * source.sampleRate / 1e6);
        qCInfo(lcCoreAudioRecorder, "Buffer size: %u frames, ~latency: %sms", frames,
               QString::number(micros / 1000.0, 'f', 1).toLatin1().constData());
    }
}

CoreAudioRecorderResult CoreAudioRecorder::enterStandby(std::uint32_t deviceId) {
    auto entered = bringUp(deviceId);
    // Delivery is relaxed only on success, since a failed bringUp() may have left no stream to
    // ask.
    if (entered) {
        // Nobody looks at standby audio as it comes; it only has to be in the ring when a recording starts.
        m_stream->setDelivery(AudioRecordStream::Delivery::relaxed);
    }
    return entered;
}

// Reuses a live stream by turning it back to the ring, or else clears what is left and builds
// anew. m_isRunning is set as the very last step, so a failure anywhere before it leaves
// isRunning() false and the next call begins with stopFully() again.
CoreAudioRecorderResult CoreAudioRecorder::bringUp(std::uint32_t deviceId) {
    if (isRunning()) {
        {
            std::lock_guard handover(m_handoverLock);
            m_target = Target::ring;
            m_lookbackPending = false;
        }
        // The ring is emptied but stays the same object, so the handler's m_liveRing remains
        // valid. It exists here because m_isRunning is set only after the ring has been created.
        m_ring->reset();
        return {};
    }
    // Also reached when the server ended a stream that m_isRunning still counts; its object, its
    // ring and any open file are let go before another stream is opened.
    stopFully();

    if (deviceId == 0) {
        // No device is what a caller sees when the sound server is gone: name that cause instead.
        if (const auto connected = m_hal.connectToServer();
            !connected && connected.error().kind == AudioHalError::Kind::serviceNotResponding) {
            qCCritical(lcCoreAudioRecorder, "Cannot enter standby - the audio service does not answer");
            return CoreAudioRecorderError::audioServiceStopped();
        }
        qCCritical(lcCoreAudioRecorder, "Cannot enter standby - no valid audio device (deviceID is 0)");
        return CoreAudioRecorderError::withStatus(Kind::failedToSetDevice, 0);
    }
    const auto source = m_hal.sourceById(deviceId);
    // The two failures are kept apart for the caller: a silent audio service is reported as
    // stopped, any other lookup error as a device that is not available.
    if (!source) {
        if (source.error().kind == AudioHalError::Kind::serviceNotResponding) {
            qCCritical(lcCoreAudioRecorder, "Cannot enter standby - the audio service does not answer");
            return CoreAudioRecorderError::audioServiceStopped();
        }
        qCCritical(lcCoreAudioRecorder, "Cannot enter standby - device %u is no longer available", deviceId);
        return CoreAudioRecorderError::of(Kind::deviceNotAvailable);
    }

    m_currentDeviceId = deviceId;
    qCInfo(lcCoreAudioRecorder, "Entering standby with device %u", deviceId);
    logDeviceDetails(source.value());

    auto opened = m_hal.openRecordStream(deviceId, handlers());
    if (!opened) {
        qCCritical(lcCoreAudioRecorder, "Failed to create AudioUnit instance: %d", opened.error().pulseError);
        return CoreAudioRecorderError::fromHal(Kind::failedToCreateAudioUnit, opened.error());
    }
    m_stream = std::move(opened.value());
    m_streamEnded = false;
    // The converter needs its rate and channel count before the start, because onBlock() drops
    // blocks whose channel count differs from the configured one.
    if (auto configured = configureFormats(); !configured) {
        return configured;
    }

    m_ring = std::make_unique<LookbackRingBuffer>(LookbackRingBuffer::kDefaultDurationSeconds,
                                                  LookbackRingBuffer::kDefaultSampleRate);
    {
        std::lock_guard handover(m_handoverLock);
        // The handler's own view of the ring that m_ring owns. It is set once the ring exists and
        // cleared in stopFully() before the ring is destroyed.
        m_liveRing = m_ring.get();
        m_target = Target::ring;
        m_lookbackPending = false;
    }
    if (auto started = startStream(); !started) {
        return started;
    }
    m_isRunning = true;
    qCInfo(lcCoreAudioRecorder, "Standby active - ring buffer capturing");
    return {};
}

// Takes the format from the opened stream rather than from the source description, and turns a
// zero rate or channel count away before it reaches the converter.
CoreAudioRecorderResult CoreAudioRecorder::configureFormats() {
    if (!m_stream) {
        return CoreAudioRecorderError::of(Kind::audioUnitNotInitialized);
    }
    const std::uint32_t rate = m_stream->sampleRate();
    const std::uint32_t channels = m_stream->channels();
    if (rate == 0 || channels == 0) {
        qCCritical(lcCoreAudioRecorder, "Failed to get device format: %d", 0);
        return CoreAudioRecorderError::withStatus(Kind::failedToGetDeviceFormat, 0);
    }
    qCInfo(lcCoreAudioRecorder, "Device format: sampleRate=%f, channels=%u, bitsPerChannel=%u",
           static_cast<double>(rate), channels, kDeviceBitsPerChannel);
    qCInfo(lcCoreAudioRecorder, "Output format: sampleRate=%f, channels=%u, bitsPerChannel=%u",
           SampleConverter::kOutputSampleRate, unsigned{WavFileWriter::kChannels},
           unsigned{WavFileWriter::kBitsPerSample});
    // This decides only what is logged. The converter is configured even when the rates match,
    // since blocks arrive as floats and leave as 16-bit samples.
    if (rate != WavFileWriter::kSampleRate) {
        qCInfo(lcCoreAudioRecorder, "Converting: %ldHz -> %ldHz", static_cast<long>(rate),
               static_cast<long>(WavFileWriter::kSampleRate));
    }
    std::lock_guard handover(m_handoverLock);
    m_converter.configure(rate, channels);
    return {};
}

CoreAudioRecorderResult CoreAudioRecorder::startStream() {
    if (!m_stream) {
        return CoreAudioRecorderError::of(Kind::audioUnitNotInitialized);
    }
    // Zeroed before start(): blocks can arrive on the other thread before that call returns, and a
    // later store would wipe out their count.
    m_capturedSamples.store(0, std::memory_order_release);
    if (auto started = m_stream->start(); !started) {
        qCCritical(lcCoreAudioRecorder, "Failed to start AudioUnit: %d", started.error().pulseError);
        return CoreAudioRecorderError::fromHal(Kind::failedToStart, started.error());
    }
    return {};
}

CoreAudioRecorderResult CoreAudioRecorder::createOutputFile(const QString& path) {
    // open() hands back the failure, so a value here means an error, the reverse of the result
    // this method returns.
    if (const auto failed = m_file.open(path)) {
        qCCritical(lcCoreAudioRecorder, "Failed to create audio file at %s: %d", QFile::encodeName(path).constData(),
                   failed->code);
        return CoreAudioRecorderError::fromFile(*failed);
    }
    return {};
}

// Suppose the ring holds 8000 samples and 160 more arrive while those are written. The second pass
// writes the 160, finds the ring empty and clears m_lookbackPending. The result is 8000, the size
// of the first drain alone.
std::size_t CoreAudioRecorder::handOverToFile(bool withLookback) {
    {
        // Target and pending flag have to change in the same hold: a block slipping in between
        // them would enter the file ahead of the older samples in the ring.
        std::lock_guard handover(m_handoverLock);
        m_target = Target::file;
        m_fileLive = true;
        m_lookbackPending = withLookback && m_liveRing != nullptr;
        if (!m_lookbackPending) {
            return 0;
        }
    }
    // Blocks keep landing in the ring while its samples are written here, so the drain repeats until
    // it finds the ring empty under the lock; only then does the handler write to the file itself.
    std::size_t lookback = 0;
    bool first = true;
    for (;;) {
        const std::vector<std::int16_t> samples = m_ring->drain();
        if (!samples.empty()) {
            appendToRecording(samples.data(), samples.size());
        }
        if (first) {
            lookback = samples.size();
            first = false;
        }
        std::lock_guard handover(m_handoverLock);
        // The test and the clearing share one hold. A block landing between them would be left in
        // the ring while the blocks after it went to the file.
        if (m_ring->sampleCount() == 0) {
            m_lookbackPending = false;
            return lookback;
        }
    }
}

// Makes two attempts at most. The first keeps the running stream and flushes the lookback; if the
// file cannot be created, the second restarts the stream on the same device. In both, the file is
// open and the feed attached before handOverToFile() lets samples through, so the feed starts with
// the file's first sample. If the second file fails as well, the stream is left filling the ring.
CoreAudioRecorderResult CoreAudioRecorder::startRecording(const QString& outputFile, std::uint32_t deviceId,
                                                          std::shared_ptr<LiveAudioFeed> liveFeed) {
    if (!isRunning()) {
        if (auto entered = bringUp(deviceId); !entered) {
            return entered;
        }
    }
    // Applies to a stream that was already running on another source; after the bringUp() above
    // the ids match. The full stop is needed because bringUp() keeps a running stream whatever id
    // it is given.
    if (deviceId != 0 && deviceId != m_currentDeviceId) {
        stopFully();
        if (auto entered = bringUp(deviceId); !entered) {
            return entered;
        }
    }
    // The level of a recording is shown as it comes.
    m_stream->setDelivery(AudioRecordStream::Delivery::prompt);
    // A second start without a stop would otherwise abandon the first file with its header unfinished.
    if (m_isRecording) {
        finishFile();
    }
    // Kept for the cold start below: stopFully() sets m_currentDeviceId to 0, and deviceId may
    // itself be 0, meaning the running source.
    const std::uint32_t device = m_currentDeviceId;
    m_recordingPath = outputFile;

    if (const auto created = createOutputFile(outputFile); created) {
        // The feed is moved from only in this branch, which returns, so the cold start still has
        // it to attach.
        attachLiveFeed(std::move(liveFeed));
        const std::size_t flushed = handOverToFile(true);
        if (flushed > 0) {
            // A sample at 16 kHz lasts 0.0625 ms, so 8000 flushed samples are logged as 500ms.
            qCInfo(lcCoreAudioRecorder, "Flushed %ld lookback samples (%sms)", static_cast<long>(flushed),
                   QString::number(static_cast<double>(flushed) * 0.0625, 'f', 0).toLatin1().constData());
        }
        // Raised after the hand-over, so a thread that reads true here finds the lookback already
        // passed to the file and new blocks going there.
        m_isRecording.store(true, std::memory_order_release);
        m_headerTimer.start();
        qCInfo(lcCoreAudioRecorder, "Recording started (transitioned from standby)");
        return {};
    } else {
        qCCritical(lcCoreAudioRecorder, "Standby transition failed, cold start: %s",
                   qUtf8Printable(created.error().description()));
    }

    // One full restart before giving up; what the fresh stream caught meanwhile is not flushed.
    stopFully();
    if (auto entered = bringUp(device); !entered) {
        return entered;
    }
    m_recordingPath = outputFile;
    if (auto created = createOutputFile(outputFile); !created) {
        // Without this, recordingPath() would go on naming a file that could not be opened.
        m_recordingPath.clear();
        return created;
    }
    attachLiveFeed(std::move(liveFeed));
    handOverToFile(false);
    m_isRecording.store(true, std::memory_order_release);
    m_headerTimer.start();
    return {};
}

void CoreAudioRecorder::attachLiveFeed(std::shared_ptr<LiveAudioFeed> feed) {
    std::lock_guard handover(m_handoverLock);
    // The raw pointer is taken before the move empties `feed`. A recording without a feed stores
    // null, which appendToRecording() checks for.
    m_liveFeed = feed.get();
    m_liveFeedOwner = std::move(feed);
}

// Detaches the handler first, then closes the file, and finishes the feed last, so a reader learns
// of the end when the file is already closed. stopFully() calls this whether or not a recording is
// open.
void CoreAudioRecorder::finishFile() {
    {
        std::lock_guard handover(m_handoverLock);
        m_target = Target::ring;
        m_fileLive = false;
        m_lookbackPending = false;
        m_liveFeed = nullptr;
    }
    // The handler writes only while holding the lock, so from here on no block can be in the file.
    m_headerTimer.stop();
    (void)m_file.close();
    m_isRecording.store(false, std::memory_order_release);
    m_recordingPath.clear();
    // The exchange empties the owner, so a repeated finishFile() does not finish the same feed
    // twice.
    if (const std::shared_ptr<LiveAudioFeed> feed = std::exchange(m_liveFeedOwner, nullptr)) {
        feed->finish();
    }
}

void CoreAudioRecorder::stopRecording() {
    if (!m_isRecording) {
        return;
    }
    finishFile();
    // Blocks have been going to the ring again since finishFile() changed the target. Emptying it
    // keeps the end of this dictation out of the next recording's lookback.
    if (m_ring) {
        m_ring->reset();
    }
    if (m_stream) {
        m_stream->setDelivery(AudioRecordStream::Delivery::relaxed);
    }
    resetMeters();
    qCInfo(lcCoreAudioRecorder, "Stopped recording, returned to standby");
}

// Callable from any state, including one left half-built by a failed bringUp(): the stream is
// tested before use, and the remaining fields are simply put back to their idle values.
void CoreAudioRecorder::stopFully() {
    if (m_stream) {
        // Once stop() returns no block runs any more, so nothing below is released under the handler.
        (void)m_stream->stop();
        m_stream.reset();
    }
    finishFile();
    {
        std::lock_guard handover(m_handoverLock);
        m_liveRing = nullptr;
        m_converter.clear();
    }
    m_ring.reset();
    m_isRunning = false;
    m_streamEnded = false;
    m_currentDeviceId = 0;
    resetMeters();
}

void CoreAudioRecorder::completeRecordingForQuit(std::chrono::milliseconds limit) {
    if (!m_isRecording) {
        return;
    }
    // Only this thread stops the stream, so a running one keeps delivering while this waits; the wait
    // is the quit's last work and runs once, so a short poll is all it needs.
    const std::uint64_t wanted = m_capturedSamples.load(std::memory_order_acquire) +
                                 static_cast<std::uint64_t>(SampleConverter::kOutputSampleRate *
                                                            std::chrono::duration<double>(kQuitCatchUp).count());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A stream that has already ended is not waited for, since its count can no longer grow.
    while (isRunning() && m_capturedSamples.load(std::memory_order_acquire) < wanted &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::uint64_t samples = m_file.sampleCount();
    finishFile();
    qCInfo(lcCoreAudioRecorder, "Recording completed for the quit: %llu samples",
           static_cast<unsigned long long>(samples));
}

// Unlike bringUp(), this leaves the file, the target and the ring object in place and replaces the
// stream and the converter's input format. The old stream is stopped before the new one is opened,
// but its object is kept until the new one has been accepted.
CoreAudioRecorderResult CoreAudioRecorder::switchDevice(std::uint32_t deviceId) {
    // Tests m_isRunning rather than isRunning(), so a stream the server has ended can still be
    // moved to another source; m_streamEnded is cleared once the new stream is in place.
    if (!m_stream || !m_isRunning) {
        return CoreAudioRecorderError::of(Kind::audioUnitNotInitialized);
    }
    if (deviceId == m_currentDeviceId) {
        return {};
    }
    qCInfo(lcCoreAudioRecorder, "Switching recording device from %u to %u", m_currentDeviceId, deviceId);
    if (auto stopped = m_stream->stop(); !stopped) {
        qCWarning(lcCoreAudioRecorder, "Warning: stopping the record stream returned %d", stopped.error().pulseError);
    }
    auto opened = m_hal.openRecordStream(deviceId, handlers());
    if (!opened) {
        qCCritical(lcCoreAudioRecorder, "Failed to set new device: %d. Attempting recovery...",
                   opened.error().pulseError);
        // The old stream is still open: resuming it keeps the recording going if its source is still there.
        (void)m_stream->start();
        return CoreAudioRecorderError::fromHal(Kind::failedToSetDevice, opened.error());
    }
    std::unique_ptr<AudioRecordStream> next = std::move(opened.value());
    if (next->sampleRate() == 0 || next->channels() == 0) {
        qCCritical(lcCoreAudioRecorder, "Failed to get device format: %d", 0);
        return CoreAudioRecorderError::withStatus(Kind::failedToGetDeviceFormat, 0);
    }
    if (m_liveFeedOwner) {
        // The file goes on with the new device's sound; a reader of the feed reads the file instead, as it
        // does for any recording whose feed broke off. A refused switch keeps the old stream, and the feed.
        m_liveFeedOwner->end(LiveAudioFeed::Ending::deviceSwitched);
    }
    // Destroys the old stream, which was stopped above. The new one has not started yet, so the
    // converter changes while no blocks arrive.
    m_stream = std::move(next);
    m_streamEnded = false;
    m_stream->setDelivery(isRecording() ? AudioRecordStream::Delivery::prompt : AudioRecordStream::Delivery::relaxed);
    {
        std::lock_guard handover(m_handoverLock);
        m_converter.reconfigure(m_stream->sampleRate(), m_stream->channels());
    }
    m_currentDeviceId = deviceId;
    // Sound of the old device is dropped, so the lookback of a later recording comes from the new
    // device alone.
    if (m_ring) {
        m_ring->reset();
    }
    // startStream() also zeroes the captured count, which from here covers only the new device,
    // while an open file keeps the samples it has.
    if (auto started = startStream(); !started) {
        return started;
    }
    qCInfo(lcCoreAudioRecorder, "Successfully switched to device %u", deviceId);
    return {};
}

void CoreAudioRecorder::updateHeader() {
    if (!m_isRecording) {
        return;
    }
    // A failure is only logged: the recording goes on, and the timer tries again 250 ms later.
    if (const auto failed = m_file.updateHeader()) {
        qCWarning(lcCoreAudioRecorder).noquote() << "Could not update the recording's header:" << failed->description();
    }
}
