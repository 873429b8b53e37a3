#pragma once

#include <QWidget>

class QVariantAnimation;

// The red dot of a running recording: it brightens and glows, then dims, over and over (0.8 s each way),
// for as long as it is on screen.
class PulsingDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiameter = 8;
    static constexpr int kHalfCycleMilliseconds = 800;

    explicit PulsingDot(QWidget* parent = nullptr);

    // 0 dim (opacity 0.6, no glow) to 1 bright (opacity 1, glow 0.4).
    qreal pulse() const { return m_pulse; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_animation;
    qreal m_pulse = 0.0;
};
