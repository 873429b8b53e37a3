#pragma once

#include "ui/common/CountingFigure.h"
#include "ui/dashboard/DashboardCard.h"

#include <functional>

class Clock;
class IconTile;
class TextLabel;

// A figure of the dashboard's grid: an icon tile, the value in large type and what it counts. A new value
// is counted to (see CountingFigure).
class StatCard : public DashboardCard {
    Q_OBJECT

public:
    StatCard(const QString& icon, const QString& label, std::function<QColor(const QPalette&)> colour,
             CountingFigure::Format format, Clock& clock, bool animates, QWidget* parent = nullptr);

    // What an average shows while there is nothing to average: a figure would read as a measurement.
    static constexpr char16_t kNoValue[] = u"\u2014";

    // The value as shown now.
    QString value() const;
    void setValue(double value);
    // Shows the dash instead of a figure; the next value shows at once, as a first one does.
    void clearValue();
    QString label() const;

    TextLabel* valueLabel() const { return m_value; }
    IconTile* iconTile() const { return m_icon; }
    CountingFigure* figure() const { return m_figure; }

private:
    IconTile* m_icon;
    TextLabel* m_value;
    TextLabel* m_label;
    CountingFigure* m_figure;
    bool m_cleared = false;
};
