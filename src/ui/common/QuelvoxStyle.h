#pragma once

#include <QProxyStyle>

// Fusion, with scroll bars and check boxes a user can see. Fusion's light handle on a light groove all
// but vanishes in our light palette: the bar is a slim, clear track (what lies behind it shows) without
// arrow buttons; its handle is a rounded pill in the text colour, half transparent, stronger while
// hovered or dragged. Fusion's check box has no visible edge on a dark page: ours keeps an edge of 3:1
// in every state, and a checked box is the accent with a white tick.
class QuelvoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    QuelvoxStyle();

    // Whether `style` is ours (the app's style once Appearance applied a mode).
    static bool isQuelvoxStyle(const QStyle* style);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // The handle's colour in `palette`, at rest and while hovered or dragged.
    static QColor handleColor(const QPalette& palette, bool active);
};
