#pragma once

#include <QGraphicsEffect>

class QWidget;

// Draws a widget, children included, scaled about its centre (or a corner or edge), moved sideways and
// faded: the reveal of a panel that grows into place as it appears, a page that slides in or out. At full
// size, in its place and at full opacity it draws the widget as it is.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit ScaleFadeEffect(QObject* parent = nullptr);

    double scale() const { return m_scale; }
    double offset() const { return m_offset; }
    double opacity() const { return m_opacity; }
    void setScaleAndOpacity(double scale, double opacity);
    // `offset`: logical pixels to the right (negative: to the left).
    void setOffsetAndOpacity(double offset, double opacity);
    // The point of the widget that stays put as it scales: its centre unless set.
    void setAnchor(Qt::Alignment anchor);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Whether a widget can be drawn through an effect of its own now: not while one of its ancestors is
    // drawn through one (a page's cross-fade). Qt cannot draw one effect inside another: the inner one
    // finds the painter taken, logs it and is left out of the frame.
    static bool canDrawThrough(const QWidget* widget);

protected:
    void draw(QPainter* painter) override;

private:
    void set(double scale, double offset, double opacity);

    double m_scale = 1.0;
    double m_offset = 0.0;
    double m_opacity = 1.0;
    Qt::Alignment m_anchor = Qt::AlignCenter;
};
