#pragma once

#include "indicators/ClockTicker.h"

#include <QColor>
#include <QWidget>

// Stepping dots: one to all of them light up in turn, all stay lit for a step, then all go dim. Steps
// only while on screen.
class ProgressAnimation : public QWidget {
    Q_OBJECT

public:
    ProgressAnimation(const QColor& color, double animationSpeed, int dotCount, double dotSize, double dotSpacing,
                      Clock& clock = Clock::system(), QWidget* parent = nullptr);

    // The last lit dot at `secondsSince2001`, or −1 when all are dim.
    static int activeDot(double secondsSince2001, double animationSpeed, int dotCount);

    int active() const { return m_active; }
    bool isTicking() const { return m_ticker.isRunning(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setActive(int active);

    QColor m_color;
    double m_animationSpeed;
    int m_dotCount;
    double m_dotSize;
    double m_dotSpacing;
    int m_active = -1;
    ClockTicker m_ticker;
};
