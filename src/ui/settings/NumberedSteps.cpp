#include "ui/settings/NumberedSteps.h"

#include "ui/common/TextLabel.h"
#include "ui/settings/CommandLine.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

NumberedSteps::NumberedSteps(const QStringList& steps, TextStyle style, QWidget* parent)
    : QWidget(parent), m_steps(steps) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (int i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* number = new TextLabel(QString::number(i + 1) + QLatin1Char('.'), style, QVColors::Tone::tertiary);
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        number->setFixedWidth(kNumberWidth);
        row->addWidget(number, 0, Qt::AlignTop);
        auto* text = new TextLabel(wordsOf(steps.at(i)), style, QVColors::Tone::secondary);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("step"));
        const QString command = commandOf(steps.at(i));
        if (command.isEmpty()) {
            row->addWidget(text, 1, Qt::AlignTop);
        } else {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(text);
            cell->addWidget(new CommandLine(command, style));
            row->addLayout(cell, 1);
        }
        column->addLayout(row);
    }
}
