#pragma once

#include "ui/models/ModelCardContent.h"

#include <QWidget>

// One of a card's speed and accuracy bars: a 100 × 8 track with a fill of the value's width in a
// left-to-right gradient between two of the page's colours.
class StatisticBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 8;

    StatisticBar(ModelPageColor start, QWidget* parent = nullptr);

    void setStatistic(double value, ModelPageColor end);
    double value() const { return m_value; }
    ModelPageColor gradientEnd() const { return m_end; }
    // The fill's width in pixels.
    qreal fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ModelPageColor m_start;
    ModelPageColor m_end;
    double m_value = 0;
};
