#pragma once

#include <QColor>
#include <QWidget>

// One dot per wizard step, 8 apart: the steps passed and the current one in the step's colour, the
// current one drawn 24 wide with a soft glow, the rest faint and 8 wide.
class ProgressDots : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDot = 8;
    static constexpr int kCurrentWidth = 24;
    static constexpr int kSpacing = 8;

    ProgressDots(int count, QWidget* parent = nullptr);

    void setStep(int current, const QColor& colour);
    int current() const { return m_current; }
    // The rectangle of dot `index`, as drawn now.
    QRectF dotRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current = 0;
    QColor m_colour;
};
