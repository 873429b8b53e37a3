#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A container drawn as a rounded plate, with an optional outline on its edge: the header, metric and
// transcript panels of the history's detail pane, the rows of the learned-rule sheet. Colours are worked
// out from the palette when painted, so the panel follows the appearance.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    using ColourOf = std::function<QColor(const QPalette&)>;

    RoundedPanel(qreal radius, ColourOf fill, QWidget* parent = nullptr);

    void setOutline(ColourOf colour, qreal width);
    void setFill(ColourOf fill);

    // The control background at half strength, as behind the detail's header and metrics.
    static ColourOf halfControlBackground();
    static ColourOf textBackground();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    ColourOf m_fill;
    ColourOf m_outline;
    qreal m_outlineWidth = 0;
};
