#pragma once

#include <QListView>

// A list whose rows are drawn by a delegate and whose controls are areas of those rows: a press and a
// release on the same control of the same row act, as a button does; the pointer turns to a hand over
// a control. Nothing is selected.
//
// The keyboard reaches the list with Tab (a click does not take the focus from where the user types):
// the arrow keys, Page Up/Down, Home and End move the current row over the rows that take it, and a key
// a row answers to (controlForKey) acts as a click on that control would. The current row outlives a
// new set of rows: the same row where it is still there, else the one now in its place.
class ActionListView : public QListView {
    Q_OBJECT

public:
    void setModel(QAbstractItemModel* model) override;

protected:
    explicit ActionListView(QWidget* parent = nullptr);

    // The control of a row under `point` (any value but 0) with its row, or 0 where there is none.
    virtual int controlAt(const QPoint& point, int& row) const = 0;
    // A control of a row was clicked, or its key pressed.
    virtual void activate(int control, int row) = 0;
    // The control a key acts on in the current row, or 0 for a key the row does not answer to.
    virtual int controlForKey(int key, int row) const = 0;
    // Whether the keyboard can stop on the row.
    virtual bool takesFocus(int row) const;
    // What stays the same about a row when the rows are set anew (its record), to find it again.
    virtual QVariant rowIdentity(int row) const;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The nearest row from `row` in `step` direction (+1 or -1) that takes the focus, `row` included;
    // -1 when there is none.
    int focusableFrom(int row, int step) const;
    // Makes `row` current without scrolling the list: a new set of rows keeps its scroll position.
    void setCurrentRowQuietly(int row);
    // Repaints a row with its focus ring.
    void updateRing(const QModelIndex& index);

    int m_pressedControl = 0;
    int m_pressedRow = -1;
    // The current row before the rows were set anew.
    QVariant m_currentIdentity;
    int m_currentRow = -1;
};
