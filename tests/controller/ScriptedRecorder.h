#pragma once

#include "../audio/SoundTestFiles.h"
#include "Gate.h"
#include "audio/Recorder.h"
#include "platform/audio/LiveAudioFeed.h"

#include <QFile>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The recorder as the controller sees it, scripted: starts succeed or fail as told and can be held
// open; each start writes a WAV (short silence unless given samples) so that later steps find a real file,
// and hands the same samples to a live feed, which the stop finishes.
class ScriptedRecorder final : public Recorder {
public:
    using Recorder::Recorder;

    std::optional<RecorderError> startFailure;
    Gate startGate;
    bool standby = false;
    double fileSeconds = 1.0;
    // What each recording holds (16 kHz mono); empty: fileSeconds of silence.
    std::vector<std::int16_t> samples;
    // The latest recording ended early because the disk was full, as the real recorder reports it.
    bool fullDisk = false;

    QStringList startedFiles;
    // The latest recording is one the user knows of (it may pause media, show its level).
    bool announced = false;
    int stops = 0;
    int standbyEntries = 0;
    int finalizeWaits = 0;

    QCoro::Task<Result<void, RecorderError>> startRecording(QString outputFile, std::shared_ptr<LiveAudioFeed> liveFeed,
                                                            Announcement announcement) override {
        startedFiles << outputFile;
        announced = announcement == Announcement::now;
        if (samples.empty()) {
            writeSilentWav(outputFile, fileSeconds);
        } else {
            writeWav(outputFile, samples);
        }
        auto held = startGate.pass();
        co_await held;
        if (startFailure) {
            co_return *startFailure;
        }
        // As the real recorder does: the feed gets what the file got, and ends with the recording.
        if (liveFeed && !samples.empty()) {
            liveFeed->write(samples.data(), samples.size());
        }
        m_liveFeed = std::move(liveFeed);
        co_return {};
    }
    void announceRecording() override { announced = true; }
    void stopRecording() override {
        ++stops;
        if (const std::shared_ptr<LiveAudioFeed> feed = std::exchange(m_liveFeed, nullptr)) {
            feed->finish();
        }
    }
    QCoro::Task<> waitForRecordingFinalized() override {
        ++finalizeWaits;
        co_return;
    }
    void enterStandby() override { ++standbyEntries; }
    bool stoppedForFullDisk() const override { return fullDisk; }
    bool isInStandby() const override { return standby; }

    static void writeWav(const QString& path, const std::vector<std::int16_t>& pcm) {
        const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * sizeof(std::int16_t));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(SoundTestFiles::wavHeader(dataBytes) +
                       QByteArray(reinterpret_cast<const char*>(pcm.data()), static_cast<qsizetype>(dataBytes)));
        }
    }
    // 16 kHz mono 16-bit silence.
    static void writeSilentWav(const QString& path, double seconds) {
        const auto dataBytes = static_cast<std::uint32_t>(seconds * 16000) * 2U;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(SoundTestFiles::wavHeader(dataBytes) + QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
        }
    }

private:
    std::shared_ptr<LiveAudioFeed> m_liveFeed;
};
