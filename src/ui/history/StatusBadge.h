#pragma once

#include "ui/history/TranscriptionStatusStyle.h"

#include <QWidget>

// An entry's status as a small tinted capsule: its symbol and label in the status colour, on the same
// colour at a tenth of its strength.
class StatusBadge : public QWidget {
    Q_OBJECT

public:
    explicit StatusBadge(QWidget* parent = nullptr);

    const TranscriptionStatusStyle& style() const { return m_style; }
    void setStatus(const TranscriptionStatusStyle& style);
    QColor colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranscriptionStatusStyle m_style;
};
