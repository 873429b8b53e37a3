#pragma once

#include <QWidget>

class AnimatedValue;
class Clock;
class CountingFigure;

// The default model's download as a ring: a faint full circle and over it the share downloaded from
// twelve o'clock, with the percentage in the middle; before the first report a quarter arc that turns
// with the wizard's background phase. While the wizard can be seen and the desktop wants animations the
// arc sweeps to each new share and the percentage counts to it.
class DownloadRing : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int side = 72;
        double stroke = 5;
        int numberPixels = 16;
        bool percentSign = true;
    };

    // The arc's sweep to a new share, and the count of the percentage.
    static constexpr double kSweepSeconds = 0.3;
    static constexpr double kCountSeconds = 0.2;

    DownloadRing(const Look& look, Clock& clock, bool animates, QWidget* parent = nullptr);

    // 0…1; 0 shows the waiting arc.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The share the arc shows now.
    double shownProgress() const;
    void setPhase(double phase);
    // The whole percent as shown now ("28" for 0.29 once counted); empty while waiting.
    QString numberText() const;
    static int percent(double progress);
    bool isMoving() const;

    QSize sizeHint() const override { return {m_look.side, m_look.side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Look m_look;
    double m_progress = 0;
    double m_phase = 0;
    AnimatedValue* m_arc;
    CountingFigure* m_number;
    bool m_animates;
};
