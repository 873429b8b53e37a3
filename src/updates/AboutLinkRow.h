#pragma once

#include <QAbstractButton>

class SymbolView;
class TextLabel;

// One row of the About pane's links card: an accent symbol, a title over a subtitle, and, for rows
// that leave the application, a small arrow at the end (a chevron for one that opens something inside it). The whole row is the button.
class AboutLinkRow : public QAbstractButton {
    Q_OBJECT

public:
    AboutLinkRow(const QString& symbol, const QString& title, const QString& subtitle, bool leavesApp,
                 QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void applyColours();

    SymbolView* m_symbol;
    TextLabel* m_subtitle;
    bool m_keyboardFocus = false;
};
