#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class Clock;
class QVariantAnimation;
class Recorder;

// Five thin red bars beside the recording dot: each wobbles on its own phase, within an envelope set by
// the microphone level, so the sidebar shows that sound is coming in.
class SidebarMiniWaveform : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarCount = 5;
    static constexpr qreal kBarWidth = 1.5;
    static constexpr qreal kBarSpacing = 1.0;
    static constexpr qreal kMinHeight = 2.0;
    static constexpr qreal kMaxHeight = 10.0;
    static constexpr std::array<double, kBarCount> kPhases = {0.0, 0.8, 0.3, 1.1, 0.6};
    static constexpr double kAngularSpeed = 8.0;  // radians per second
    static constexpr int kStepMilliseconds = 80;

    // Follows `recorder`'s level from now on; `clock` gives the wave its time.
    SidebarMiniWaveform(Recorder& recorder, Clock& clock, QWidget* parent = nullptr);

    // The bar heights a level gives at `secondsSinceEpoch`: the level is clamped to 0…1 and lifted by
    // the power 0.7, each bar rides a sine of its own phase.
    static std::array<qreal, kBarCount> barHeights(double level, double secondsSinceEpoch);

    // Moves the bars to the heights of `level` now, in one short ease-out step.
    void updateBars(double level);
    // The heights as drawn now, and those the running step ends at.
    const std::array<qreal, kBarCount>& heights() const { return m_heights; }
    const std::array<qreal, kBarCount>& targetHeights() const { return m_to; }
    // Ends a running step at its target.
    void finishStep();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<Recorder> m_recorder;
    Clock& m_clock;
    QVariantAnimation* m_step;
    std::array<qreal, kBarCount> m_heights;
    std::array<qreal, kBarCount> m_from;
    std::array<qreal, kBarCount> m_to;
};
