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

    // At the popup's leading edge: the symbol centred in the rows' symbol column and the title where the
    // rows' titles begin, so the popup has one edge for its words.
    void alignWithMenuRows();
    bool isAlignedWithMenuRows() const { return m_alignedWithRows; }
    // Where the title begins, from the button's own left edge.
    qreal titleLeft() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the chevron is drawn.
    QRectF chevronRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF symbolRect() const;

    bool m_alignedWithRows = false;
};
