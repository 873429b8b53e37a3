#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A small promise on the welcome page: a symbol in its colour and a word, on a faint capsule of the colour.
class FeaturePill : public QWidget {
    Q_OBJECT

public:
    FeaturePill(const QString& symbol, const QString& text, const QColor& colour, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    QColor m_colour;
};
