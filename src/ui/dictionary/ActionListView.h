#pragma once

#include <QListView>

// A list whose rows are drawn by a delegate and whose controls are areas of those rows: a press and a
// release on the same control of the same row act, as a button does; the pointer turns to a hand over
// a control. Nothing is selected and the list takes no focus; it only scrolls.
class ActionListView : public QListView {
    Q_OBJECT

protected:
    explicit ActionListView(QWidget* parent = nullptr);

    // The control of a row under `point` (any value but 0) with its row, or 0 where there is none.
    virtual int controlAt(const QPoint& point, int& row) const = 0;
    // A control of a row was clicked.
    virtual void activate(int control, int row) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_pressedControl = 0;
    int m_pressedRow = -1;
};
