#pragma once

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
        const auto samples = static_cast<quint32>(seconds * 16000);
        const quint32 dataBytes = samples * 2;
        QByteArray bytes;
        const auto u32 = [&bytes](quint32 v) {
            for (int i = 0; i < 4; ++i) {
                bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        const auto u16 = [&bytes](quint16 v) {
            bytes.append(static_cast<char>(v & 0xFF));
            bytes.append(static_cast<char>(v >> 8));
        };
        bytes.append("RIFF");
        u32(36 + dataBytes);
        bytes.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(16000);
        u32(32000);
        u16(2);
        u16(16);
        bytes.append("data");
        u32(dataBytes);
        bytes.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
    }
};
