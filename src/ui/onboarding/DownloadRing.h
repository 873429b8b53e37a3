#pragma once

#include <QWidget>

class AnimatedValue;
class Clock;
class CountingFigure;

// The default model's download as a ring: a faint full circle and over it the share downloaded from
// twelve o'clock, with the percentage in the middle. While the wizard can be seen and the desktop wants
// animations the arc sweeps to each new share and the percentage counts to it. Before the first report a
// quarter arc turns once a second while the ring is on screen, so that a download still waiting for its
// server (or trying again) shows that it is at work; it turns whatever the desktop's animation setting:
// it is the only sign of progress there is, as a busy pointer is.
class DownloadRing : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int side = 72;
        double stroke = 5;
        int numberPixels = 16;
        bool percentSign = true;
        // A ring with its percentage on a line beside it leaves its middle empty: one number, said once.
        bool showsNumber = true;
    };

    // The arc's sweep to a new share, and the count of the percentage.
    static constexpr double kSweepSeconds = 0.3;
    static constexpr double kCountSeconds = 0.2;
    // One turn of the waiting arc.
    static constexpr double kTurnSeconds = 1.0;

    DownloadRing(const Look& look, Clock& clock, bool animates, QWidget* parent = nullptr);

    // 0…1; 0 shows the waiting arc.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The share the arc shows now.
    double shownProgress() const;
    // 0…1: how far the waiting arc has turned.
    void setPhase(double phase);
    double phase() const { return m_phase; }
    bool isTurning() const;
    // The whole percent as shown now ("28" for 0.29 once counted); empty while waiting.
    QString numberText() const;
    static int percent(double progress);
    // The percentage's font, at the application font's scale.
    QFont numberFont() const;
    bool isMoving() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Turns the waiting arc while it is shown, and only then.
    void followWaiting();

    Look m_look;
    double m_progress = 0;
    double m_phase = 0;
    AnimatedValue* m_arc;
    AnimatedValue* m_turn;
    CountingFigure* m_number;
    bool m_animates;
};
