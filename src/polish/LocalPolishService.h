#pragma once

#include <QCoroTask>
#include <QString>

// The optional rewrite of cleaned text by a local language model. Off by default; until a model is
// connected it returns the text as it came, which is also what it does whenever it declines or fails.
class LocalPolishService {
public:
    static LocalPolishService& shared();

    QCoro::Task<QString> polish(QString text, double audioSeconds);
};
