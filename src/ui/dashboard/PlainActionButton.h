/*
 * Joins the word kept by QAbstractButton with a symbol and a colour rule kept here.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A borderless button of a symbol and a word in one colour ("Copy", "View in History").
class PlainActionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPixels = 12;
    static constexpr int kSymbolGap = 4;

    PlainActionButton(const QString& symbol, const QString& text, std::function<QColor(const QPalette&)> colour,
                      QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text, std::function<QColor(const QPalette&)> colour);
    QString symbol() const { return m_symbol; }
    QColor colour() const { return m_colour(palette()); }

    QSize sizeHint() const override;
    // The same as sizeHint(), so that a layout does not squeeze the word.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    // Called with the palette of the moment, so it must hold a callable: an empty std::function
    // throws when called.
    std::function<QColor(const QPalette&)> m_colour;
    bool m_hovered = false;
};
