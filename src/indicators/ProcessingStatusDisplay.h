#pragma once

#include "indicators/ClockTicker.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <optional>

class ProgressAnimation;

// "Warming up" or "Transcribing", the time since the transcription started, and stepping dots, in one
// centred row. The counter ticks once a second from the start date, only while on screen.
class ProcessingStatusDisplay : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 6;
    static constexpr double kDotSpeed = 0.18;
    static constexpr int kDotCount = 5;
    static constexpr double kDotSize = 3;
    static constexpr double kDotSpacing = 2;
    static constexpr double kCounterOpacity = 0.85;

    ProcessingStatusDisplay(const QColor& color, bool isLoadingModel, std::optional<QDateTime> startDate,
                            Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setLoadingModel(bool loading);
    void setStartDate(std::optional<QDateTime> startDate);

    QString label() const;
    // The counter as shown now; empty without a start date.
    QString elapsedText() const { return m_elapsed; }
    bool isTicking() const { return m_ticker.isRunning(); }
    // How wide the label, the counter and the dots are drawn; more than the width is cut at both ends.
    double contentWidth() const;

    // Whole seconds since `start` (0 before it), as "m:ss" ("0:59", "1:00", "62:05").
    static QString elapsedText(const QDateTime& start, const QDateTime& now);
    // Whole seconds as "m:ss" (0:04, 1:15, 62:05).
    static QString clockText(qint64 seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshElapsed(const QDateTime& now);
    void startTicking();
    void relayout();
    double contentWidthAt(int pixels) const;
    QFont statusFont(QFont::Weight weight) const;

    QColor m_color;
    bool m_isLoadingModel;
    std::optional<QDateTime> m_startDate;
    QString m_elapsed;
    ProgressAnimation* m_dots;
    ClockTicker m_ticker;
};
