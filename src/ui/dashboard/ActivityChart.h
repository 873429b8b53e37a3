#pragma once

#include "ui/dashboard/stats/ChartTimeEntry.h"

#include <QColor>
#include <QWidget>

#include <vector>

// The seven-day plot of the chart card: "Voice time" and "Time saved" per day as smoothed areas
// stacked on each other, each with its own unstacked line, over dashed grid lines of the minutes axis
// ("30s", "1m") and every second day's date.
class ActivityChart : public QWidget {
    Q_OBJECT

public:
    static constexpr double kLineWidth = 1.5;
    static constexpr double kGridLineWidth = 0.75;
    static constexpr double kGridDash = 3;
    static constexpr int kLabelPixels = 11;
    // The axis and legend words are a quieter window text: faded towards this opacity, but only as far as
    // their drawn pixels keep text's 4.5:1 on the card.
    static constexpr double kLabelOpacity = 0.55;
    static constexpr double kLabelContrast = 4.5;
    // The strongest pixel of these small antialiased words carries about nine tenths of their colour
    // (measured): the contrast is aimed at what is really drawn.
    static constexpr double kLabelStrokeCoverage = 0.85;
    static constexpr int kDesiredTicks = 3;
    static constexpr int kDateStride = 2;
    // The least room between two dates under the axis: closer, they read as one ("10 Mar 12 Mar").
    static constexpr double kDateGap = 12;

    explicit ActivityChart(QWidget* parent = nullptr);

    void setData(std::vector<ChartTimeEntry> points);
    const std::vector<ChartTimeEntry>& data() const { return m_data; }

    // The minutes axis for data reaching `highest` minutes: 0 and steps of seconds below a minute, of
    // whole minutes above, about three of them, the last at or above `highest`.
    static std::vector<double> axisValues(double highest);
    // Which of `dayCount` days, oldest first, carry a date under them: every `stride`th day (every second
    // unless the dates need more room), the last one (today) always.
    static std::vector<std::size_t> labelledDays(std::size_t dayCount, int stride = kDateStride);
    // The stride of the dates over `dayCount` days `dayWidth` apart whose widest date is `dateWidth`: every
    // second day, or every third or more where that would bring two dates closer than kDateGap; a stride
    // that reaches the first day too, so that the dates say where the chart starts as well as where it ends.
    static int dateStride(double dayWidth, double dateWidth, std::size_t dayCount);
    // A date as the axis writes it: the day and the short month in the order of the locale ("15 Jan").
    static QString dateLabel(const QDate& date, const QLocale& locale);

    static QColor voiceColour(const QPalette& palette);
    // The colour of the axis's and the legend's words on the chart's card.
    static QColor labelColour(const QPalette& palette);
    static QColor savedColour(const QPalette& palette);

    QSize sizeHint() const override { return {200, 70}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ChartTimeEntry> m_data;
};
