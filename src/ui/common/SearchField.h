#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QVariantAnimation;
class SymbolView;

// The one search field of every page: a magnifying glass, a borderless text field and, while there is
// text (spaces too), a button that clears it, on a rounded plate in the field colour with the edge every
// field has (3:1); while the field has the focus the edge and the glass turn to the accent.
class SearchField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 8;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kBorderWidth = 1.5;
    static constexpr int kFocusAnimationMilliseconds = 150;
    // The clear button's symbol beside words of the design's body size.
    static constexpr int kClearSide = 15;

    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    bool isSearchFocused() const { return m_focused; }
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setFocused(bool focused);
    void restyle();

    SymbolView* m_symbol;
    QLineEdit* m_field;
    QToolButton* m_clear;
    bool m_focused = false;
    qreal m_borderStrength = 0;
    QVariantAnimation* m_focusAnimation;
};
