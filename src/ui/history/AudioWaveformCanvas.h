#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

// The bars of a recording's waveform, coloured up to the playback position and crossed by a playhead,
// and a seek control: a press anywhere on it (gaps included) and every move of a drag report the
// pointer's place as a fraction of the width, limited to 0…1.
class AudioWaveformCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    static constexpr qreal kBarSpacing = 1.5;
    // Bars are drawn this much of the height at full loudness, and never shorter than kMinimumBar.
    static constexpr qreal kHeightShare = 0.9;
    static constexpr qreal kMinimumBar = 2.0;
    static constexpr int kGrowMilliseconds = 300;

    explicit AudioWaveformCanvas(QWidget* parent = nullptr);

    const std::vector<float>& samples() const { return m_samples; }
    // New bars grow in from the middle line when `animated`.
    void setSamples(std::vector<float> samples, bool animated);
    double progress() const { return m_progress; }
    void setProgress(double progress);

    std::function<void(double fraction)> onSeek;
    std::function<void()> onSeekEnd;

    // Bar i's rectangle at the canvas's present size.
    QRectF barRect(std::size_t index) const;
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

    std::vector<float> m_samples;
    double m_progress = 0.0;
    qreal m_growth = 1.0;
    bool m_dragging = false;
    QVariantAnimation* m_grow;
};
