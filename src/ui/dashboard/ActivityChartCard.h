#pragma once

#include "ui/dashboard/DashboardCard.h"
#include "ui/dashboard/stats/ChartTimeEntry.h"

#include <vector>

class ActivityChart;
class QWidget;

// The grid's last cell: the legend in the top-right corner and the seven-day plot under it, or, while
// the week holds no minute at all, "No activity yet".
class ActivityChartCard : public DashboardCard {
    Q_OBJECT

public:
    explicit ActivityChartCard(QWidget* parent = nullptr);

    void setData(std::vector<ChartTimeEntry> points);

    bool showsPlot() const;
    ActivityChart* chart() const { return m_chart; }
    QWidget* placeholder() const { return m_placeholder; }

private:
    ActivityChart* m_chart;
    QWidget* m_placeholder;
};
