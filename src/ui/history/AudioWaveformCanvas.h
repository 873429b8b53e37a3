#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

// The bars of a recording's waveform, coloured up to the playback position and crossed by a playhead,
// and a seek control: a press anywhere on it (gaps included) and every move of a drag report the
// pointer's place as a fraction of the width, limited to 0…1.
//
// Bars are whole pixels, evenly spaced across the width: at least two pixels wide with a one-pixel gap
// (two from five pixels a bar). When the width does not give every sample such a bar, neighbouring
// samples share one (the loudest counts), so the row always fits and never blurs into hairlines.
class AudioWaveformCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    static constexpr int kMinimumPitch = 3;  // a two-pixel bar and its gap
    // Bars are drawn this much of the height at full loudness, and never shorter than kMinimumBar.
    static constexpr qreal kHeightShare = 0.9;
    static constexpr int kMinimumBar = 2;
    static constexpr int kGrowMilliseconds = 300;

    explicit AudioWaveformCanvas(QWidget* parent = nullptr);

    const std::vector<float>& samples() const { return m_samples; }
    // New bars grow in from the middle line when `animated`.
    void setSamples(std::vector<float> samples, bool animated);
    double progress() const { return m_progress; }
    void setProgress(double progress);

    std::function<void(double fraction)> onSeek;
    std::function<void()> onSeekEnd;

    // The bars drawn at the canvas's present width, bar i's rectangle and its loudness (0…1).
    std::size_t barCount() const;
    QRect barRect(std::size_t index) const;
    float barValue(std::size_t index) const;
    // Whether bar i is drawn in the played colour.
    bool isPlayed(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void seekTo(qreal x);
    // The bars' pitch and gap at the present width.
    int pitch() const;
    int gap() const;

    std::vector<float> m_samples;
    double m_progress = 0.0;
    qreal m_growth = 1.0;
    bool m_dragging = false;
    QVariantAnimation* m_grow;
};
