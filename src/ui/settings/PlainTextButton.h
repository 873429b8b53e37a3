#pragma once

#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>

#include <functional>

// A button drawn as its text alone (optionally after a symbol), at the leading edge of its place, in a
// colour of its own worked out from the palette at paint time, so it follows the appearance: "Remove" in
// red, "Add second shortcut" in the accent colour. Underlined under the pointer.
class PlainTextButton : public QAbstractButton {
    Q_OBJECT

public:
    using Colour = std::function<QColor(const QPalette&)>;

    PlainTextButton(const QString& text, TextStyle style, Colour colour, QString symbol = {},
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
    QString m_symbol;
};
