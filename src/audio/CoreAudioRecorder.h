#pragma once

#include "audio/CoreAudioRecorderError.h"
#include "audio/LookbackRingBuffer.h"
#include "audio/SampleConverter.h"
#include "audio/WavFileWriter.h"
#include "platform/audio/AudioRecordStream.h"
#include "platform/audio/LiveAudioFeed.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class AudioHal;
struct AudioSource;

// The capture engine behind every dictation: one record stream on one source, each block measured,
// converted to 16 kHz mono 16-bit and sent into the lookback ring while in standby or into the
// recording file while recording.
//
// States: stopped (no stream), standby (stream running, ring filling), recording (stream running, file
// open). Standby is a started stream; a stopped engine has none at all, so the microphone is released.
// In standby the stream delivers in relaxed steps (a microphone kept ready all day should not wake the
// process a hundred times a second); a recording asks for prompt blocks, for its level meters.
//
// Threads: every operation runs on the thread the object lives on (the recorder's audio set-up thread)
// and never two at once; the block handler runs on the sound server's thread at the same time. The
// handler allocates nothing, logs nothing and takes only two short locks: the meter lock, and the
// hand-over lock that the set-up side holds for nothing longer than flipping where blocks go, so the
// handler never waits for a file operation or an allocation of the set-up side. isRecording() and the
// meter readings may be read from any thread.
class CoreAudioRecorder final : public QObject {
public:
    // How often the open file's header is brought up to date, so that a kill hides at most this much
    // audio from a reader that trusts the header (the samples themselves reach the file block by block).
    static constexpr std::chrono::milliseconds kHeaderUpdateInterval{250};
    // At a quit, audio captured after the request that must arrive before the file is completed: the
    // sound server delivers in order, so once this much newer audio is in, everything the microphone
    // heard up to the request is in the file.
    static constexpr std::chrono::milliseconds kQuitCatchUp{100};

    explicit CoreAudioRecorder(AudioHal& hal, QObject* parent = nullptr);
    ~CoreAudioRecorder() override;

    CoreAudioRecorder(const CoreAudioRecorder&) = delete;
    CoreAudioRecorder& operator=(const CoreAudioRecorder&) = delete;

    // Brings a stream up on the source with the ring filling, or, when one already runs, returns it to
    // standby on the source it has (the ring emptied), whatever id is given.
    [[nodiscard]] CoreAudioRecorderResult enterStandby(std::uint32_t deviceId);
    // Opens the file (replacing any file at the path), writes the ring into it and sends every later
    // block after it, starting the stream first when needed. Id 0 keeps the running source; another id
    // than the running one restarts on it. A recording already open is finished first.
    // `liveFeed`, when given, gets every sample the file gets, right after it, and is finished with the
    // file; it ends early when the two part (a device switch, a failed write, a reader that fell behind).
    [[nodiscard]] CoreAudioRecorderResult startRecording(const QString& outputFile, std::uint32_t deviceId,
                                                         std::shared_ptr<LiveAudioFeed> liveFeed = {});
    // Completes and closes the file and returns to standby; nothing when not recording.
    void stopRecording();
    // Closes the stream and any file, drops the ring and the buffers.
    void stopFully();
    // For a quit: completes the recording under way once the audio still on its way from the sound server
    // is in it (kQuitCatchUp of newer audio, or `limit`, whichever comes first). The stream stays as it is.
    // Nothing when not recording.
    void completeRecordingForQuit(std::chrono::milliseconds limit);
    // Moves a running stream to another source; the file and the mode stay as they are, the live feed
    // of a recording ends (the reader goes back to the file).
    [[nodiscard]] CoreAudioRecorderResult switchDevice(std::uint32_t deviceId);

    // Any thread.
    bool isRecording() const { return m_isRecording.load(std::memory_order_acquire); }
    // dB of the last block, −120 for silence, −160 before the first block and after a stop.
    float averagePowerDb() const;
    float peakPowerDb() const;
    // Samples converted since the stream last started, wherever they went: lets callers (tests, the
    // benchmark) know that audio given to the source has arrived.
    std::uint64_t capturedSampleCount() const { return m_capturedSamples.load(std::memory_order_acquire); }
    // errno of the last write of the recording's samples that failed (a full disk: ENOSPC), else 0.
    int recordingWriteError() const { return m_file.lastAppendError(); }

    // The engine's thread.
    // A stream is up and has not been ended by the server (its source gone, the server lost).
    bool isRunning() const { return m_isRunning && !m_streamEnded; }
    std::uint32_t currentDeviceId() const { return m_currentDeviceId; }
    QString recordingPath() const { return m_recordingPath; }
    std::size_t lookbackSampleCount() const;

private:
    enum class Target { ring, file };

    AudioRecordStreamHandlers handlers();
    void onBlock(const AudioBlock& block) noexcept;
    void onStreamEvent(AudioStreamEvent event);

    // enterStandby() without relaxing the delivery, for a recording's own start.
    [[nodiscard]] CoreAudioRecorderResult bringUp(std::uint32_t deviceId);
    [[nodiscard]] CoreAudioRecorderResult startStream();
    [[nodiscard]] CoreAudioRecorderResult configureFormats();
    [[nodiscard]] CoreAudioRecorderResult createOutputFile(const QString& path);
    // Sends blocks to the open file, the ring's samples first; returns how many the ring held.
    std::size_t handOverToFile(bool withLookback);
    // The file's append followed by the live feed's, which ends when the file did not take them all.
    void appendToRecording(const std::int16_t* samples, std::size_t count) noexcept;
    // Takes the file away from the handler and completes it; its live feed is finished.
    void finishFile();
    void attachLiveFeed(std::shared_ptr<LiveAudioFeed> feed);
    void logDeviceDetails(const AudioSource& source) const;
    void resetMeters();
    void updateHeader();

    AudioHal& m_hal;
    std::unique_ptr<AudioRecordStream> m_stream;
    std::unique_ptr<LookbackRingBuffer> m_ring;
    WavFileWriter m_file;
    QTimer m_headerTimer;

    bool m_isRunning = false;
    bool m_streamEnded = false;
    std::uint32_t m_currentDeviceId = 0;
    QString m_recordingPath;
    std::atomic<bool> m_isRecording{false};
    std::atomic<std::uint64_t> m_capturedSamples{0};

    // What the handler reads, changed by the set-up side only under this lock. The converter is only
    // reconfigured while no stream delivers, but under the lock all the same, so a buffer and its size
    // reach the handler together.
    std::mutex m_handoverLock;
    SampleConverter m_converter;
    LookbackRingBuffer* m_liveRing = nullptr;
    Target m_target = Target::ring;
    bool m_fileLive = false;
    // The ring's samples are still on their way into the file: blocks keep going to the ring meanwhile,
    // so that the file gets them in capture order without the handler waiting for the file write.
    bool m_lookbackPending = false;
    // The recording's live feed as the handler sees it; m_liveFeedOwner keeps it for as long as the file
    // is open, and finishes it with the file.
    LiveAudioFeed* m_liveFeed = nullptr;
    std::shared_ptr<LiveAudioFeed> m_liveFeedOwner;

    mutable std::mutex m_meterLock;
    float m_averagePowerDb;
    float m_peakPowerDb;
};
