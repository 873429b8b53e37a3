#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class TextLabel;

// A row of the story's figures: an operator in a column of its own, what the figure is, and the figure
// at the right edge in its colour.
class MathRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kOperatorColumn = 32;

    MathRow(const std::optional<QString>& operatorText, const QString& label,
            std::function<QColor(const QPalette&)> valueColour, double labelOpacity, QWidget* parent = nullptr);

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
    std::function<QColor(const QPalette&)> m_valueColour;
    double m_labelOpacity;
};
