#pragma once

#include "audio/AudioMeter.h"
#include "platform/base/Clock.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <array>

// The live level bars: 17 rounded bars whose heights follow the input level with a per-bar wobble,
// brightest and tallest in the middle. The bars move only when the meter changes (about every 17 ms
// while recording), each change easing in over 0.08 s; nothing runs between changes.
class AudioVisualizer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarCount = 17;
    static constexpr double kBarWidth = 3.5;
    static constexpr double kBarSpacing = 2.5;
    static constexpr double kMinHeight = 4;
    static constexpr double kMaxHeight = 28;
    static constexpr int kWaveMs = 80;
    static constexpr int kResetMs = 200;
    using Heights = std::array<double, kBarCount>;

    AudioVisualizer(const QColor& color, Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setAudioMeter(const AudioMeter& meter);
    void setActive(bool active);
    // The widget's vertical scale about its centre (the notch strip draws the bars lower).
    void setVerticalScale(double scale);

    // The bar heights drawn now, and where the running animation takes them.
    const Heights& heights() const { return m_heights; }
    const Heights& targetHeights() const { return m_to; }
    // Ends a running animation at its target (previews and tests).
    void settle();

    // Bar i's share of the level, also its opacity: 1 − 0.4 × |i − n/2| ÷ ⌊n/2⌋.
    static double weight(int index, int count = kBarCount);
    // The meter value as the bars use it: 0 when inactive, clamped to 0…1, raised to 0.7.
    static double displayLevel(double averagePower, bool isActive);
    // The heights for a display level at `seconds` since 1970.
    static Heights waveHeights(double level, double seconds);
    // 17 bars with their gaps.
    static constexpr double rowWidth() { return kBarCount * kBarWidth + (kBarCount - 1) * kBarSpacing; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(const Heights& target, int durationMs);

    QColor m_color;
    Clock& m_clock;
    AudioMeter m_meter;
    bool m_active = true;
    bool m_hasMeter = false;
    double m_verticalScale = 1.0;
    Heights m_heights;
    Heights m_from;
    Heights m_to;
    QVariantAnimation m_animation;
};
