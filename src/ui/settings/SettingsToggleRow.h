#pragma once

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class TextLabel;

// A switch of a settings section: a check box whose label is in the headline style, and below it the
// switch's explanation in the caption style and the secondary colour, indented to line up under the
// label. The explanation line can carry a control at its trailing end ("Reset Position").
class SettingsToggleRow : public QWidget {
    Q_OBJECT

public:
    // Under the label, past the box.
    static constexpr int kExplanationIndent = 20;

    SettingsToggleRow(const QString& title, const QString& explanation, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_checkBox; }
    TextLabel* explanation() const { return m_explanation; }
    // Adds `widget` at the trailing end of the explanation line.
    void addToExplanationLine(QWidget* widget);
    // Adds `widget` right after the label, on its line: a state the switch alone cannot show.
    void addToTitleLine(QWidget* widget);

private:
    QCheckBox* m_checkBox;
    TextLabel* m_explanation;
    QHBoxLayout* m_explanationLine;
    QHBoxLayout* m_titleLine = nullptr;
};
