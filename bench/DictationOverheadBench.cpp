// What our own road costs a dictation, between the user letting go and the text handed to insertion:
// the wait for the finished file, the cleanup chain, the history save, the dismissal and the scheduling
// of paste and M4A conversion. Recognition itself is taken out: the engine answers at once with a
// fixed text, so what remains is ours. The 0.1 s the paste deliberately waits for the target
// application to come forward is subtracted too and printed apart.
//
// Runs inside scripts/test-session: the real recorder records 5 s fed through the pipe microphone.
#include "QtBenchMain.h"
#include "cleanup/WordReplacement.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/Transcription.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "recognition/TranscriptionService.h"
#include "recognition/TranscriptionServiceRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kSampleRate = 16000;
constexpr double kDictationSeconds = 5.0;

const QString kSpokenText = QStringLiteral(
    "so um I think we should move the meeting to Thursday at three thirty and uh send the notes to everyone "
    "on the team before then, and also remember to book the large room because twelve people are coming");

class InstantEngine final : public TranscriptionService {
public:
    QCoro::Task<TranscriptionResult> transcribe(QString, TranscriptionModel) override {
        co_return TranscriptionResult(kSpokenText);
    }
};

class HandOver final : public NullDictationPeers {
public:
    MicrophonePermission microphonePermission() override { return MicrophonePermission::authorized; }
    void warnIfInputLevelLow() override { ++started; }
    void pasteAtCursor(const QString&, const std::optional<QString>&) override {
        pastedAt = SteadyClock::now();
        ++pasted;
    }
    int started = 0;
    int pasted = 0;
    SteadyClock::time_point pastedAt;
};

template <typename Predicate>
bool waitFor(Predicate done, int limitMs = 20000) {
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(100);
    }
    return true;
}

bool feedMicrophone(const std::vector<std::int16_t>& samples) {
    const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
    const int fd = ::open(fifo.constData(), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written <= 0) {
            break;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    return left == 0;
}

void BM_StopToHandOver(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("QUELVOX_TEST_MIC_FIFO")) {
        state.SkipWithError("run inside scripts/test-session");
        return;
    }
    QTemporaryDir dir;
    auto store = std::move(ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0),
                                                                {Transcription::schema(), WordReplacement::schema()}))
                               .value());
    ModelContext context(*store);
    UserDefaults::standard().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
    UserDefaults::standard().setBool(QStringLiteral("KeepMicReady"), false);
    HandOver peers;
    TranscriptionState::Services services = TranscriptionState::Services::standard(peers);
    services.workspace = nullptr;
    services.applicationFolder = dir.filePath(QStringLiteral("app"));
    services.makeRegistry = [](TranscriptionState* owner, const QString& models) {
        return std::make_unique<TranscriptionServiceRegistry>(owner->modelFileLookup(), models,
                                                              [] { return std::make_unique<InstantEngine>(); });
    };
    TranscriptionState controller(context, services);

    std::vector<std::int16_t> tone(static_cast<std::size_t>(kDictationSeconds * kSampleRate));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / kSampleRate));
    }
    double completeSeconds = 0;
    for (auto _ : state) {
        const int starts = peers.started;
        const auto started = SteadyClock::now();
        controller.handleToggleMiniRecorder();
        if (!waitFor([&] { return peers.started > starts; }) || !feedMicrophone(tone)) {
            state.SkipWithError("the recorder did not start");
            return;
        }
        // The pipe delivers at once; the controller dates a recording by the wall clock, so the stop
        // comes when the 5 s would have been spoken.
        const auto spoken = started + std::chrono::milliseconds(static_cast<int>(kDictationSeconds * 1000));
        waitFor([&] { return SteadyClock::now() >= spoken; }, static_cast<int>(kDictationSeconds * 1000) + 1000);

        const int pastes = peers.pasted;
        const auto stop = SteadyClock::now();
        controller.handleToggleMiniRecorder();
        waitFor([&] { return controller.recordingState() == RecordingState::idle; });
        const auto idle = SteadyClock::now();
        if (!waitFor([&] { return peers.pasted > pastes; })) {
            state.SkipWithError("no text was handed over");
            return;
        }
        const double handOver =
            std::chrono::duration<double>(peers.pastedAt - stop).count() - TranscriptionState::kPasteDelaySeconds;
        state.SetIterationTime(handOver);
        completeSeconds += std::chrono::duration<double>(idle - stop).count();
        // Let the M4A conversion of this dictation finish before the next one starts.
        waitFor([] { return false; }, 300);
    }
    state.counters["stop_to_idle_ms"] =
        benchmark::Counter(completeSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["paste_delay_ms"] = benchmark::Counter(TranscriptionState::kPasteDelaySeconds * 1000);
}
BENCHMARK(BM_StopToHandOver)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
