#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <functional>

// A plain rounded plate with a hairline drawn inside its edge: the orange plate of the switch notice
// and the speech-package banner, and the translucent plate of the information bar. Its colours are
// worked out from the palette at every paint, so they follow the appearance.
class TintedPanel : public QWidget {
    Q_OBJECT

public:
    using Colour = std::function<QColor(const QPalette&)>;

    TintedPanel(qreal cornerRadius, Colour fill, Colour border, QWidget* parent = nullptr);

    QColor fillColour() const { return m_fill(palette()); }
    QColor borderColour() const { return m_border(palette()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    Colour m_fill;
    Colour m_border;
};
