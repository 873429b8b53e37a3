#pragma once

#include "ui/common/TextStyle.h"

#include <QStringList>
#include <QWidget>

// Steps to follow, one under the other, each after its number ("1.", "2.", …) in a narrow column of
// their own, so the texts line up however many digits the numbers have.
class NumberedSteps : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNumberWidth = 14;

    NumberedSteps(const QStringList& steps, TextStyle style, QWidget* parent = nullptr);

    QStringList steps() const { return m_steps; }

private:
    QStringList m_steps;
};
