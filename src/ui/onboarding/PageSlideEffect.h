#pragma once

#include <QGraphicsEffect>

// Draws a wizard page, children included, moved sideways and faded: how a page comes in and goes out
// when the step changes. At no offset and full opacity it draws the page as it is.
class PageSlideEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit PageSlideEffect(QObject* parent = nullptr);

    double offset() const { return m_offset; }
    double opacity() const { return m_opacity; }
    void setOffsetAndOpacity(double offset, double opacity);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double m_offset = 0.0;
    double m_opacity = 1.0;
};
