#pragma once

#include <QWidget>

// The actions of the detail header in two groups: the buttons, and the group kept at the trailing edge
// (the rating, or Cancel and Save while editing). Beside the date the buttons sit in the middle of the
// free width (at the trailing edge when the trailing group is hidden), under it they start at the leading edge, and in a pane too narrow for both groups on one
// line the trailing group takes a line of its own under the buttons, still at the trailing edge, so that
// every action stays inside the pane. A hidden group takes no room.
class HeaderActionsRow : public QWidget {
    Q_OBJECT

public:
    HeaderActionsRow(QWidget* buttons, QWidget* trailing, int spacing, int lineSpacing, QWidget* parent = nullptr);

    // Beside the date (true) the buttons are centred in the room left of the trailing group.
    void setButtonsCentred(bool centred);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A group's natural size, or none while it is hidden.
    static QSize shownSize(const QWidget* group);
    bool fitsOnOneLine(int width) const;
    void arrange();

    QWidget* m_buttons;
    QWidget* m_trailing;
    int m_spacing;
    int m_lineSpacing;
    bool m_centred = true;
};
