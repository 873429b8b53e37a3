#pragma once

#include <QProxyStyle>

// Fusion, with scroll bars, check boxes, fields and buttons a user can see. Fusion's light handle on a
// light groove all but vanishes in our light palette: the bar is a slim, clear track (what lies behind it
// shows) without arrow buttons; its handle is a rounded pill in the text colour, half transparent,
// stronger while hovered or dragged. Fusion draws the edges of check boxes, text fields and buttons in a
// shade of the window that vanishes on a dark page: ours keep an edge of 3:1 in every state (the accent's
// text shade while a field has the focus), a checked box is the accent with a white tick, and a button
// is a flat plate in its palette's button colour, so a button tinted through its palette keeps the
// contrast of its text.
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
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A message box's sign is one of our symbols in its state's colour, as on every page: Fusion's own is a
    // bitmap of another look, and a desktop's icon theme may have none.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // The handle's colour in `palette`, at rest and while hovered or dragged.
    static QColor handleColor(const QPalette& palette, bool active);
    // The edge of a text field in `option`'s state.
    static QColor fieldEdgeColor(const QStyleOption& option);

private:
    static void drawFieldFrame(const QStyleOption& option, QPainter& painter, bool fill);
    static void drawButtonPanel(const QStyleOption& option, QPainter& painter);
    static void drawCheckBox(const QStyleOption& option, QPainter& painter);
};
