#pragma once

#include "indicators/ClockTicker.h"

#include <QColor>
#include <QDateTime>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

// The resting bars: a low row that breathes slowly while nothing is recorded. It re-reads its heights
// twice a second, each change easing over 0.5 s, and only while it is on screen.
class StaticVisualizer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 500;
    static constexpr double kRowHeight = 6;
    static constexpr double kOpacity = 0.4;

    StaticVisualizer(int barCount, double barWidth, double barSpacing, const QColor& color,
                     Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setVerticalScale(double scale);
    const std::vector<double>& heights() const { return m_heights; }
    bool isTicking() const { return m_ticker.isRunning(); }
    void settle();

    // Bar i's height at `secondsSince2001`: 4.5 + 1.5 × sin(1.5 t + 0.3 i), between 3 and 6.
    static double barHeight(int index, double secondsSince2001);
    static double secondsSince2001(const QDateTime& time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<double> targetsAt(const QDateTime& time) const;

    int m_barCount;
    double m_barWidth;
    double m_barSpacing;
    QColor m_color;
    double m_verticalScale = 1.0;
    std::vector<double> m_heights;
    std::vector<double> m_from;
    std::vector<double> m_to;
    QVariantAnimation m_animation;
    ClockTicker m_ticker;
};
