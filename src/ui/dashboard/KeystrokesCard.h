#pragma once

#include "ui/dashboard/DashboardCard.h"

class Clock;
class CountingFigure;
class RoundSymbolButton;
class TextLabel;

// The keystrokes the dictations saved, over how many days, with the button that resets the statistics. A
// new count is counted to (see CountingFigure).
class KeystrokesCard : public DashboardCard {
    Q_OBJECT

public:
    KeystrokesCard(Clock& clock, bool animates, QWidget* parent = nullptr);

    // "over 1 day", "over 12 days"; "over 0 days" while the statistics are being reset.
    static QString daysText(qint64 daysTracked, bool isResetting);

    // `counted`: whether anything is counted that a reset would clear; the button offers it only then.
    void setFigures(qint64 keystrokesSaved, qint64 daysTracked, bool isResetting, bool counted = true);

    // The count as shown now.
    QString value() const;
    CountingFigure* figure() const { return m_figure; }
    QString daysLine() const;
    RoundSymbolButton* resetButton() const { return m_reset; }

Q_SIGNALS:
    void resetRequested();

private:
    TextLabel* m_value;
    TextLabel* m_days;
    RoundSymbolButton* m_reset;
    CountingFigure* m_figure;
};
