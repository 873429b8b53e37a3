#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class QAction;

// One row of the tray popup, bound to a shared action: the action's symbol (11 px, secondary, in a
// 16 px column, both growing with a larger desktop font) and its text (13 px), triggering the action on
// a click. The row follows the action's text, enabled and checked state, so the popup and the tray's
// context menu always say the same. A checkable action shows its state as a check box at the row's end,
// its title in line with the others.
class MenuRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSymbolPixels = 11;
    static constexpr int kSymbolColumn = 16;
    static constexpr int kSpacing = 8;
    static constexpr int kHorizontalMargin = 14;
    static constexpr int kVerticalMargin = 4;
    static constexpr int kTitlePixels = 13;

    MenuRow(QAction* action, const QString& symbol, QWidget* parent = nullptr);

    QAction* action() const { return m_action; }
    // A click hands the action to `run` instead of triggering it at once, for a row whose popup must get
    // out of the way first.
    void setClickHandler(std::function<void(QAction*)> run);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    // The symbol column's width and where the titles begin, at the desktop's font size.
    static int symbolColumn();
    static int titleLeft();
    // The one size of the popup's symbols at the desktop's font size.
    static int symbolPixels();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();
    QSize indicatorSize() const;

    QPointer<QAction> m_action;
    QMetaObject::Connection m_trigger;
    QString m_symbol;
    bool m_hovered = false;
};
