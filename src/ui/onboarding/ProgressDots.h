#pragma once

#include <QColor>
#include <QWidget>

class AnimatedValue;
class Clock;

// One dot per wizard step, 8 apart: the steps passed and the current one in the step's colour, the
// current one drawn 24 wide with a soft glow, the rest faint and 8 wide. A change of step springs the
// wide dot (and the colour) over to the new step while the wizard can be seen and the desktop wants
// animations, and jumps there otherwise.
class ProgressDots : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDot = 8;
    static constexpr int kCurrentWidth = 24;
    static constexpr int kSpacing = 8;

    ProgressDots(int count, Clock& clock, bool animates, QWidget* parent = nullptr);

    void setStep(int current, const QColor& colour);
    int current() const { return m_current; }
    // The rectangle of dot `index`, as drawn now.
    QRectF dotRect(int index) const;
    // Where the wide dot is now, in steps (between two steps while it springs).
    double position() const;
    bool isMoving() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // How wide dot `index` is drawn with the wide dot at `position`: 0 narrow … 1 wide.
    static double wideness(int index, double position);
    QColor colourNow() const;

    int m_count;
    int m_current = 0;
    int m_from = 0;
    QColor m_colour;
    QColor m_fromColour;
    AnimatedValue* m_position;
    bool m_animates;
    bool m_hasStep = false;
};
