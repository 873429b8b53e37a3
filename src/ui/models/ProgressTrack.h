#pragma once

#include <QWidget>

class QVariantAnimation;

// The download bar: a 6-pixel track in the separator colour and the accent fill over it, which
// glides to each new value. The fill is clamped to the track.
class ProgressTrack : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 6;
    static constexpr int kAnimationMilliseconds = 500;

    explicit ProgressTrack(QWidget* parent = nullptr);

    // The new target; the fill moves there over a short animation while the bar is visible.
    void setValue(double value);
    double value() const { return m_target; }
    // Where the fill is drawn now, 0…1.
    double shownFill() const { return m_shown; }

    QSize sizeHint() const override { return {100, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_target = 0;
    double m_shown = 0;
    QVariantAnimation* m_animation;
};
