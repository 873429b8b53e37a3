#pragma once

#include "ui/dashboard/DashboardCard.h"

#include <functional>

class IconTile;
class TextLabel;

// A figure of the dashboard's grid: an icon tile, the value in large type and what it counts.
class StatCard : public DashboardCard {
    Q_OBJECT

public:
    StatCard(const QString& icon, const QString& label, std::function<QColor(const QPalette&)> colour,
             QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& value);
    QString label() const;

    TextLabel* valueLabel() const { return m_value; }
    IconTile* iconTile() const { return m_icon; }

private:
    IconTile* m_icon;
    TextLabel* m_value;
    TextLabel* m_label;
};
