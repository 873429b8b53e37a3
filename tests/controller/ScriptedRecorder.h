#pragma once

#include "../audio/SoundTestFiles.h"
#include "Gate.h"
#include "audio/Recorder.h"

#include <QFile>
#include <QStringList>

#include <optional>

// The recorder as the controller sees it, scripted: starts succeed or fail as told and can be held
// open; each start writes a short silent WAV so that later steps find a real file.
class ScriptedRecorder final : public Recorder {
public:
    using Recorder::Recorder;

    std::optional<RecorderError> startFailure;
    Gate startGate;
    bool standby = false;
    double fileSeconds = 1.0;

    QStringList startedFiles;
    int stops = 0;
    int standbyEntries = 0;
    int finalizeWaits = 0;

    QCoro::Task<Result<void, RecorderError>> startRecording(QString outputFile) override {
        startedFiles << outputFile;
        writeSilentWav(outputFile, fileSeconds);
        auto held = startGate.pass();
        co_await held;
        if (startFailure) {
            co_return *startFailure;
        }
        co_return {};
    }
    void stopRecording() override { ++stops; }
    QCoro::Task<> waitForRecordingFinalized() override {
        ++finalizeWaits;
        co_return;
    }
    void enterStandby() override { ++standbyEntries; }
    bool isInStandby() const override { return standby; }

    // 16 kHz mono 16-bit silence.
    static void writeSilentWav(const QString& path, double seconds) {
        const auto dataBytes = static_cast<std::uint32_t>(seconds * 16000) * 2U;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(SoundTestFiles::wavHeader(dataBytes) + QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
        }
    }
};
