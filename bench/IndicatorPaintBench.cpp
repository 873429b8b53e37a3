// What one frame of the recording indicators costs on the main thread, at 1 and 2 device pixels per
// point: the capsule repainted after a meter change (the recorder publishes about every 17 ms), the
// 17 level bars alone, and the tray image drawn and handed over as the tray's icon (15 times a
// second while it animates). Widgets paint into an image, offscreen, as they do into a window's
// backing store.
#include "QtBenchMain.h"
#include "audio/AudioMeter.h"
#include "indicators/AudioVisualizer.h"
#include "indicators/MenuBarIconState.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/RecorderStatusDisplay.h"
#include "indicators/TrayGlyph.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

// Levels a voice moves through, so that every frame draws new heights.
constexpr double kLevels[] = {0.12, 0.45, 0.71, 0.33, 0.9, 0.58, 0.2, 0.66};

QImage canvas(const QSize& points, double scale) {
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    return image;
}

void BM_CapsuleFrameAfterMeterChange(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    MiniRecorderView capsule;
    capsule.setContentVisible(true);
    capsule.setRecordingState(RecordingState::recording);
    QImage image = canvas(MiniRecorderView::kSize, scale);
    std::size_t frame = 0;
    for (auto _ : state) {
        const double level = kLevels[frame++ % std::size(kLevels)];
        capsule.setAudioMeter({level, level * 1.2});
        capsule.settle();
        image.fill(Qt::transparent);
        capsule.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("scale " + std::to_string(state.range(0)));
}

void BM_LevelBarsFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    AudioVisualizer bars(Qt::white);
    bars.resize(102, 22);
    QImage image = canvas(QSize(102, 22), scale);
    std::size_t frame = 0;
    for (auto _ : state) {
        const double level = kLevels[frame++ % std::size(kLevels)];
        bars.setAudioMeter({level, level * 1.2});
        bars.settle();
        image.fill(Qt::transparent);
        bars.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("scale " + std::to_string(state.range(0)));
}

void BM_TrayIconEverySlot(benchmark::State& state) {
    std::size_t frame = 0;
    for (auto _ : state) {
        MenuBarIconState::Frame f;
        f.progress = 1;
        f.time = static_cast<double>(frame) / 15;
        f.level = kLevels[frame++ % std::size(kLevels)];
        // One animation frame as the tray gets it: drawn for every slot size, at 1× and 2×.
        const QIcon icon = TrayGlyph::icon(f);
        benchmark::DoNotOptimize(icon.cacheKey());
    }
}

}  // namespace

BENCHMARK(BM_CapsuleFrameAfterMeterChange)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelBarsFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrayIconEverySlot)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv);
}
