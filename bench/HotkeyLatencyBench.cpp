// How soon a recording key reaches the dictation controller: from the X server's time of an XTest press
// of Right Control to the manager's toggle call, through the whole path a user's key takes (the monitor
// thread's raw event, the hop to the main thread, the trigger rules).
//
// Runs inside scripts/test-session on its X display.
#include "QtBenchMain.h"
#include "core/NotificationManager.h"
#include "core/RecordingController.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Gives up on a press that never arrives rather than hanging the run.
constexpr auto kPressLimit = std::chrono::seconds(5);

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class TimingController final : public RecordingController {
public:
    void handleToggleMiniRecorder() override {
        lastToggle = steadySeconds();
        visible = !visible;
    }
    QCoro::Task<> cancelRecording() override { co_return; }
    // The recording begins here, quietly, while the press waits to be confirmed: the moment that counts.
    void beginQuietStart() override { lastToggle = steadySeconds(); }
    void announceQuietStart() override { visible = true; }
    void discardQuietStart() override {}
    bool isMiniRecorderVisible() const override { return visible; }
    RecordingState recordingState() const override {
        return visible ? RecordingState::recording : RecordingState::idle;
    }

    std::optional<double> lastToggle;
    bool visible = false;
};

bool runUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kPressLimit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void BM_XServerPressToToggle(benchmark::State& state) {
    XTestInput keyboard;
    QString error;
    auto input = X11GlobalInput::start(&error);
    if (!keyboard.isOpen() || !input) {
        state.SkipWithError("no X display: run inside scripts/test-session");
        return;
    }
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    // Each press starts and its release stops: every press is a toggle to time.
    defaults.setBool(QStringLiteral("QuickTapStartsHandsFree"), false);
    NotificationCenter center;
    NotificationManager notes(Clock::system());
    GlobalShortcuts shortcuts(defaults, input.get());
    TimingController controller;
    HotkeyManager manager(controller, HotkeyManager::Services{
                                          .clock = Clock::system(),
                                          .defaults = defaults,
                                          .notifications = center,
                                          .notes = notes,
                                          .shortcuts = shortcuts,
                                          .input = *input,
                                          .sessionLock = nullptr,
                                          .workspace = nullptr,
                                          .pasteLastTranscription = {},
                                          .retryLastTranscription = {},
                                          .showMainWindow = {},
                                          .readSelection = {},
                                      });
    std::optional<double> pressTime;
    QObject::connect(input.get(), &GlobalInput::keyChanged, [&](GlobalKey key, bool active, double time) {
        if (key == GlobalKey::rightControl && active) {
            pressTime = time;
        }
    });
    QThread::msleep(200);
    QCoreApplication::processEvents();  // the triggers go live

    std::vector<double> latencies;
    for (auto _ : state) {
        pressTime.reset();
        controller.lastToggle.reset();
        keyboard.press(XK_Control_R);
        if (!runUntil([&] { return pressTime && controller.lastToggle; })) {
            state.SkipWithError("the press did not arrive within 5 s");
            return;
        }
        const double latency = *controller.lastToggle - *pressTime;
        latencies.push_back(latency);
        state.SetIterationTime(latency);
        state.PauseTiming();
        keyboard.release(XK_Control_R);
        runUntil([&] { return !controller.visible; });
        QThread::msleep(20);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(latencies, 0.5) * 1000.0;
    state.counters["p95_ms"] = percentile(latencies, 0.95) * 1000.0;
}

BENCHMARK(BM_XServerPressToToggle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return runQtBenchmarks<QGuiApplication>(argc, argv, QStringLiteral("com.quelvox.app.*.info=false"));
}
