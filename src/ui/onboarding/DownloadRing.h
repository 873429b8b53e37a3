#pragma once

#include <QWidget>

// The default model's download as a ring: a faint full circle and over it the share downloaded from
// twelve o'clock, with the percentage in the middle; before the first report a quarter arc that turns
// with the wizard's background phase.
class DownloadRing : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int side = 72;
        double stroke = 5;
        int numberPixels = 16;
        bool percentSign = true;
    };

    explicit DownloadRing(const Look& look, QWidget* parent = nullptr);

    // 0…1; 0 shows the waiting arc.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setPhase(double phase);
    // The whole percent, truncated ("28" for 0.29); empty while waiting.
    QString numberText() const;
    static int percent(double progress);

    QSize sizeHint() const override { return {m_look.side, m_look.side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    double m_progress = 0;
    double m_phase = 0;
};
