#pragma once

#include "ui/common/TextStyle.h"

#include <QWidget>

class QAbstractButton;
class TextLabel;

// A command to type in a terminal, as it is typed: the fixed-width font, no quotation marks, selectable,
// with a button that copies it whole. Where the column is narrower than the command it wraps at a space.
class CommandLine : public QWidget {
    Q_OBJECT

public:
    CommandLine(const QString& command, TextStyle style, QWidget* parent = nullptr);

    TextLabel* text() const { return m_text; }
    QAbstractButton* copyButton() const { return m_copy; }

private:
    TextLabel* m_text;
    QAbstractButton* m_copy;
};
