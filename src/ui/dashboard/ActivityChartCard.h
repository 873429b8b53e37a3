#pragma once

#include "ui/dashboard/DashboardCard.h"
#include "ui/dashboard/stats/ChartTimeEntry.h"

#include <vector>

class ActivityChart;
class QWidget;
class ReadFailureNote;
class TextLabel;

// The grid's last cell: the range ("Last 7 days") in the top-left corner, the legend in the top-right one
// and the seven-day plot under them, or, while the week holds no minute at all, "No activity yet" with
// no legend. When the week cannot be read, the card keeps what
// it showed and says "Could not read this week's activity" (in the placeholder's stead when it had
// shown nothing yet).
class ActivityChartCard : public DashboardCard {
    Q_OBJECT

public:
    explicit ActivityChartCard(QWidget* parent = nullptr);

    void setData(std::vector<ChartTimeEntry> points);
    // The week could not be read: what is shown stays, with the note.
    void showReadFailure();

    bool showsReadFailure() const;
    bool showsPlot() const;
    bool showsLegend() const;
    QString rangeText() const;
    ActivityChart* chart() const { return m_chart; }
    QWidget* placeholder() const { return m_placeholder; }

private:
    TextLabel* m_range = nullptr;
    QWidget* m_legend = nullptr;
    ActivityChart* m_chart;
    QWidget* m_placeholder;
    ReadFailureNote* m_readFailure;
    bool m_hasData = false;
};
