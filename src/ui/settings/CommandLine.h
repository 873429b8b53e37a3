#pragma once

#include "ui/common/TextStyle.h"
#include "ui/settings/InsetPanel.h"

class QAbstractButton;
class TextLabel;

// A command to type in a terminal, as it is typed: the fixed-width font, no quotation marks, selectable,
// with a button that copies it whole, both in one outlined box so that the button reads as the command's
// own however wide the column. Where the column is narrower than the command it wraps at a space.
class CommandLine : public InsetPanel {
    Q_OBJECT

public:
    CommandLine(const QString& command, TextStyle style, QWidget* parent = nullptr);

    TextLabel* text() const { return m_text; }
    QAbstractButton* copyButton() const { return m_copy; }

private:
    TextLabel* m_text;
    QAbstractButton* m_copy;
};
