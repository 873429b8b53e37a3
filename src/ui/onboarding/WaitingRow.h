#pragma once

#include <QWidget>

// "Waiting for permission..." beside a small turning indicator, while a step waits for the desktop.
class WaitingRow : public QWidget {
    Q_OBJECT

public:
    explicit WaitingRow(QWidget* parent = nullptr);
};
