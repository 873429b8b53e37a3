#pragma once

#include <QProxyStyle>

class QStyleOptionButton;
class QStyleOptionComboBox;

// Fusion, with scroll bars, check boxes, fields, buttons, progress bars and sliders a user can see.
// Fusion's light handle on a light groove all but vanishes in our light palette: the bar is a slim, clear
// track (what lies behind it shows) without arrow buttons; its handle is a rounded pill in the text colour,
// half transparent, stronger while hovered or dragged. Fusion draws the edges of check boxes, text fields,
// buttons, progress tracks and slider handles in a shade of the window that vanishes on a dark page: ours
// keep an edge of 3:1 in every state, a checked box is the accent with a white tick, and a button is a flat
// plate in its palette's button colour, so a button tinted through its palette keeps the contrast of its
// text. The default button of a window (what Return presses) is filled with the accent. Whatever has the
// keyboard focus shows a ring in the accent's text shade.
class QuelvoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    QuelvoxStyle();

    // Whether `style` is ours (the app's style once Appearance applied a mode).
    static bool isQuelvoxStyle(const QStyle* style);
    // The side of a check box's or radio button's indicator beside `widget`'s words (none: the desktop's).
    static int indicatorSide(const QWidget* widget);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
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
    // The ring around whatever has the keyboard focus, and its width.
    static QColor focusRingColor(const QPalette& palette);
    // The ring around a control filled with the accent, where the accent ring would not show: the page's
    // text colour, which stands out from the fill and from the window alike.
    static QColor focusRingOnFillColor(const QPalette& palette);
    static constexpr qreal kFocusRingWidth = 2.0;
    // The plate of a window's default button (the accent) and the words on it.
    static QColor defaultButtonColor(const QPalette& palette);
    static QColor defaultButtonTextColor(const QPalette& palette);
    // A progress bar's or slider's track where it is not filled, and its filled part.
    static QColor trackColor(const QPalette& palette);
    static QColor trackFillColor(const QPalette& palette);

private:
    static void drawFieldFrame(const QStyleOption& option, QPainter& painter, bool fill);
    static void drawButtonPanel(const QStyleOption& option, QPainter& painter);
    void drawSymbolAndWords(const QStyleOptionButton& button, QPainter& painter) const;
    int grownButtonHeight(const QStyleOptionButton& button, const QSize& contents, const QWidget* widget) const;
    static void drawProgressBar(const QStyleOption& option, QPainter& painter, const QWidget* widget);
    void drawSlider(const QStyleOptionComplex& option, QPainter& painter, const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComboBox& combo, QPainter& painter, const QWidget* widget) const;
    static void drawCheckBox(const QStyleOption& option, QPainter& painter);
    static void drawRadioButton(const QStyleOption& option, QPainter& painter);
    // The colours of a check box or radio button in its state.
    struct IndicatorLook {
        QColor edge;
        QColor fill;
        QColor mark;
    };
    static IndicatorLook indicatorLook(const QStyleOption& option);
    static QRectF indicatorBox(const QRect& rect);
};
