#pragma once

#include "core/RecordingState.h"

#include <QColor>
#include <QPalette>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>

class AnimatedValue;
class Clock;
class Recorder;

// The dashboard's analog needle meter of the microphone level: a scale from −20 to +3 with its red zone,
// a needle that swings with the smoothed input while a dictation records, a pivot that glows and a red
// recording lamp. The needle moves on a spring only while the level changes and sinks to its left stop
// when the recording ends; at rest nothing is scheduled.
class VUMeterView : public QWidget {
    Q_OBJECT

public:
    struct ScaleMark {
        const char* label;
        double position;
    };
    static constexpr std::array<ScaleMark, 8> kScaleMarks = {
        {{"-20", 0.0}, {"-10", 0.15}, {"-7", 0.25}, {"-5", 0.35}, {"-3", 0.5}, {"0", 0.7}, {"+1", 0.8}, {"+3", 1.0}}};
    static constexpr std::array<double, 7> kMinorTicks = {0.07, 0.2, 0.3, 0.42, 0.6, 0.75, 0.9};
    static constexpr double kMinAngle = -80;
    static constexpr double kMaxAngle = 80;
    // From here on (inclusive) the scale is red and so is the needle.
    static constexpr double kRedZone = 0.7;
    // Quiet speech lifts the needle visibly: the level is raised to this power first...
    static constexpr double kShapingExponent = 0.65;
    // ...then smoothed, each new reading weighing this much against the needle's history.
    static constexpr double kSmoothing = 0.3;
    // The scale's numbers are a quieter window text (red in the red zone): faded towards these opacities,
    // but only as far as their drawn pixels keep text's 4.5:1 on the card.
    static constexpr int kLabelPixels = 10;
    static constexpr double kLabelOpacity = 0.55;
    static constexpr double kRedLabelOpacity = 0.85;
    static constexpr double kLabelContrast = 4.5;
    // The strongest pixel of these small antialiased numbers carries about this much of their colour
    // (measured as the chart's labels were): the contrast is aimed at what is really drawn.
    static constexpr double kLabelStrokeCoverage = 0.85;
    // The ticks are marks one reads the scale by: faded towards the design's opacities, but only as far as
    // a control's edge keeps 3:1 on the card. A thin slanted line covers at most about this much of its
    // brightest pixel, which is what the eye compares.
    static constexpr double kTickContrast = 3.0;
    static constexpr double kTickStrokeCoverage = 0.7;
    static constexpr double kMajorTickOpacity = 0.45;
    static constexpr double kRedMajorTickOpacity = 0.8;
    static constexpr double kMinorTickOpacity = 0.15;
    static constexpr double kRedMinorTickOpacity = 0.4;
    // Minor ticks are shorter than the major ones; thinner than a pixel they could not keep 3:1 at all.
    static constexpr double kMinorTickWidth = 1.0;

    VUMeterView(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent = nullptr);
    ~VUMeterView() override;

    RecordingState recordingState() const { return m_recordingState; }
    // The controller's state, whenever it changes (the first value came with the constructor).
    void setRecordingState(RecordingState state);

    // A new average level of the recorder's meter (0 to 1); the meter takes each change of the recorder's.
    void takeLevel(double averagePower);

    // The needle's position, 0 (left stop) to 1 (right stop).
    double displayLevel() const;
    double smoothedInput() const { return m_smoothedInput; }
    double ledBrightness() const;
    double pivotGlow() const;
    // Whether anything is animating now.
    bool isAnimating() const;

    static double shapedLevel(double averagePower);
    static double smoothedLevel(double previous, double shaped);
    // Degrees from straight up, to the right positive: −80 at the left stop, +80 at the right.
    static double needleAngle(double level);
    // The dial's room in a canvas of this size, and its pivot.
    static double radius(const QSizeF& size);
    static QPointF pivot(const QSizeF& size);
    // The arc's radius: the dial's room less what the numbers outside the arc need to stay on the canvas.
    static double scaleRadius(const QSizeF& canvas);
    static bool isInRedZone(double level);
    static QColor labelColour(bool inRed, const QPalette& palette);
    static QColor tickColour(bool inRed, bool major, const QPalette& palette);
    // Where the number of `kScaleMarks[index]` is drawn in this meter: the box of its ink.
    QRectF labelRect(std::size_t index) const;
    // The dial is drawn in design pixels and scaled with the desktop's font as a whole. In a canvas of
    // `canvas` design pixels: a number's box (outside the arc), the needle's length (its tip inside the
    // arc) and the box of the "VU" under the line of the needle's stops.
    static QRectF designLabelRect(std::size_t index, const QSizeF& canvas);
    static double needleLength(const QSizeF& canvas);
    static QRectF brandRect(const QSizeF& canvas);
    static QFont brandFont();
    // What a screen reader says: "Audio input level: 42 percent", and "Low", "Medium" or "High".
    static QString accessibleLabel(double level);
    static QString accessibleValue(double level);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAccessibleText();
    void breathe(bool on);

    RecordingState m_recordingState;
    double m_smoothedInput = 0.0;
    AnimatedValue* m_displayLevel;
    AnimatedValue* m_ledBrightness;
    AnimatedValue* m_pivotGlow;
    int m_spokenPercent = -1;
    // Where the scale, its numbers and the needle's tip lie depends only on the canvas and the dial's font,
    // not on what is painted: worked out once for the canvas the dial was last painted in.
    struct Layout {
        QSizeF canvas;
        double scaleRadius = 0.0;
        double needleLength = 0.0;
        std::array<QPointF, kScaleMarks.size()> labelCentres{};
    };
    const Layout& layout(const QSizeF& canvas);
    Layout m_layout;
};
