#pragma once

#include <QWidget>

class QVariantAnimation;

// The chevron of a row that opens and closes: pointing right while closed, turned a quarter down while
// open, the turn animated with the row. In the secondary tone of the window text. Its `size` is the
// design's, beside text of the design's size: it grows with the desktop's font like the words beside it.
class DisclosureChevron : public QWidget {
    Q_OBJECT

public:
    DisclosureChevron(int size, int durationMs, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open, bool animated = true);
    // The current turn in degrees: 0 closed, 90 open.
    qreal angle() const { return m_angle; }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    bool m_open = false;
    qreal m_angle = 0;
    QVariantAnimation* m_turn;
};
