#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class TextLabel;

// A row of the story's figures: an operator in a column of its own, what the figure is, and the figure
// at the right edge in its colour. The label is the text colour at `labelOpacity`, deepened where that
// would not read at 4.5:1 on the row's `surfaces`.
class MathRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kOperatorColumn = 32;
    using Colour = std::function<QColor(const QPalette&)>;
    using Surfaces = std::function<QList<QColor>(const QPalette&)>;

    MathRow(const std::optional<QString>& operatorText, const QString& label, Colour valueColour, double labelOpacity,
            Surfaces surfaces, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString label() const;
    // What the row says, as one line: "− but instead you dictated for 10s".
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    TextLabel* m_operator;
    TextLabel* m_label;
    TextLabel* m_value;
    Colour m_valueColour;
    double m_labelOpacity;
    Surfaces m_surfaces;
};
