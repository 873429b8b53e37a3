#pragma once

#include <QToolButton>

class QMenu;

// One of the tray popup's pop-up menus (model, microphone, cue sounds, recording key): a borderless
// button of a symbol, a title and a small chevron, all on one middle line, that opens its menu on a
// click. Fusion's menu arrow sits in the button's lower corner, well below the title; this one does not.
class MenuSelectorButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kPixels = 11;
    static constexpr int kChevronWidth = 8;  // its extent, the round ends of its strokes included
    static constexpr int kGap = 4;
    static constexpr int kPaddingX = 4;
    static constexpr int kPaddingY = 3;

    MenuSelectorButton(QMenu* menu, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the chevron is drawn.
    QRectF chevronRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
