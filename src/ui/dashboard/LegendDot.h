#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// One entry of the chart's legend: a small dot of the series' colour and its name, in the chart's label
// colour.
class LegendDot : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDotSize = 6;
    static constexpr int kSpacing = 4;
    static constexpr int kLabelPixels = 11;

    LegendDot(std::function<QColor(const QPalette&)> colour, const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QColor colour() const { return m_colour(palette()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor(const QPalette&)> m_colour;
    QString m_label;
};
