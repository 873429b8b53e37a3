#pragma once

#include "ui/common/TextStyle.h"

#include <QStringList>
#include <QWidget>

// Steps to follow, one under the other, each after its number ("1.", "2.", …) in a narrow column of
// their own, so the texts line up however many digits the numbers have. A mail or web address in a
// step is a link. A step may end in a command to
// type: it stands under the step's words in the fixed-width font, selectable, with a button that copies it.
class NumberedSteps : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNumberWidth = 14;

    // A step whose command goes under its words.
    static QString withCommand(const QString& words, const QString& command) {
        return words + kCommandBreak + command;
    }
    // The words of a step, without its command.
    static QString wordsOf(const QString& step) { return step.section(kCommandBreak, 0, 0); }
    // The command of a step, empty where it has none.
    static QString commandOf(const QString& step) { return step.section(kCommandBreak, 1); }

    // The words as rich text whose mail and web addresses are links; empty where the words hold none.
    static QString linkedText(const QString& words);

    NumberedSteps(const QStringList& steps, TextStyle style, QWidget* parent = nullptr);

    QStringList steps() const { return m_steps; }

private:
    // No step's words hold a line separator of their own.
    static inline const QChar kCommandBreak{QChar::LineSeparator};

    QStringList m_steps;
};
