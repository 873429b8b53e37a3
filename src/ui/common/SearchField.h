#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QVariantAnimation;
class SymbolView;

// A page's search field: a magnifying glass, a borderless text field and, while there is text, a button
// that clears it, on a rounded plate. With `FocusRing::accent` the plate's border and the glass turn to
// the accent while the field has focus; with `none` they stay as they are.
class SearchField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 8;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kBorderWidth = 1.5;
    static constexpr int kFocusAnimationMilliseconds = 150;

    enum class FocusRing { none, accent };

    SearchField(const QString& placeholder, FocusRing ring, QWidget* parent = nullptr);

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
    FocusRing m_ring;
    bool m_focused = false;
    qreal m_borderStrength = 0;
    QVariantAnimation* m_focusAnimation;
};
