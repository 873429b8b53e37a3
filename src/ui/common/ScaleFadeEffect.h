#pragma once

#include <QGraphicsEffect>

// Draws a widget, children included, scaled about its centre and faded: the reveal of a panel that grows
// into place as it appears. At full size and opacity it draws the widget as it is.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit ScaleFadeEffect(QObject* parent = nullptr);

    double scale() const { return m_scale; }
    double opacity() const { return m_opacity; }
    void setScaleAndOpacity(double scale, double opacity);

protected:
    void draw(QPainter* painter) override;

private:
    double m_scale = 1.0;
    double m_opacity = 1.0;
};
