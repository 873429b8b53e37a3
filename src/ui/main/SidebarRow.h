#pragma once

#include "ui/main/ViewType.h"

#include <QAbstractButton>

// One destination in the sidebar: its symbol and title, a rounded highlight while it is the page shown.
// Checkable; the sidebar keeps exactly one row checked.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 15;
    static constexpr int kFontPixels = 13;

    explicit SidebarRow(ViewType view, QWidget* parent = nullptr);

    ViewType view() const { return m_view; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // Up (-1) or down (+1) from this row, asked for with the arrow keys.
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ViewType m_view;
    bool m_hovered = false;
};
