#pragma once

#include <QSplitter>

// A split view whose divider is a one-pixel hairline in the separator colour, as the window's columns
// are drawn, yet easy to catch: the pointer finds it a few pixels to either side of the line, where it
// takes the resize cursor and drags the divider.
class HairlineSplitter : public QSplitter {
    Q_OBJECT

public:
    // How far past the hairline, on each side, the divider answers the pointer.
    static constexpr int kGrabMargin = 3;

    explicit HairlineSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};
