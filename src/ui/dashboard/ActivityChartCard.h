#pragma once

#include "ui/dashboard/DashboardCard.h"
#include "ui/dashboard/stats/ChartTimeEntry.h"

#include <vector>

class ActivityChart;
class QWidget;
class ReadFailureNote;

// The grid's last cell: the legend in the top-right corner and the seven-day plot under it, or, while
// the week holds no minute at all, "No activity yet". When the week cannot be read, the card keeps what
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
    ActivityChart* chart() const { return m_chart; }
    QWidget* placeholder() const { return m_placeholder; }

private:
    ActivityChart* m_chart;
    QWidget* m_placeholder;
    ReadFailureNote* m_readFailure;
    bool m_hasData = false;
};
