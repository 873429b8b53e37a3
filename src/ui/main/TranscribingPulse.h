#pragma once

#include <QWidget>

class QVariantAnimation;

// The purple dot of a running transcription: it breathes between 0.8 and 1.2 times its size (0.6 s each
// way) for as long as it is on screen.
class TranscribingPulse : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiameter = 8;
    static constexpr int kHalfCycleMilliseconds = 600;
    static constexpr qreal kSmallest = 0.8;
    static constexpr qreal kLargest = 1.2;

    explicit TranscribingPulse(QWidget* parent = nullptr);

    qreal scale() const { return m_scale; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_animation;
    qreal m_scale = kSmallest;
};
