#pragma once

#include <QWidget>

// The top row of the detail header: the date, then the actions. When the pane is too narrow for
// both at their natural widths, the actions move to a line of their own under the date, so the date
// keeps its one line and the buttons their labels. The row asks its layout for the height a width
// needs, so the header grows by the second line only when there is one (and by the actions' own
// further lines when they wrap too).
class DateAndActionsRow : public QWidget {
    Q_OBJECT

public:
    DateAndActionsRow(QWidget* date, QWidget* actions, int spacing, int lineSpacing, QWidget* parent = nullptr);

    bool isWrapped() const { return m_wrapped; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The actions moved under the date (true) or back beside it (false).
    void wrappedChanged(bool wrapped);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool fitsOnOneLine(int width) const;
    // Under the date the actions may need more than one line of their own.
    int actionsHeight(int width) const;
    void arrange();

    QWidget* m_date;
    QWidget* m_actions;
    int m_spacing;
    int m_lineSpacing;
    bool m_wrapped = false;
};
