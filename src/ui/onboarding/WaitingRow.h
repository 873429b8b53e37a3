#pragma once

#include <QString>
#include <QWidget>

class TextLabel;

// A small turning indicator beside what a step waits for ("Waiting for permission..."), while it waits
// for the desktop.
class WaitingRow : public QWidget {
    Q_OBJECT

public:
    static inline const QString permissionText = QStringLiteral("Waiting for permission...");

    explicit WaitingRow(const QString& text = permissionText, QWidget* parent = nullptr);

    TextLabel* label() const { return m_label; }

private:
    TextLabel* m_label;
};
