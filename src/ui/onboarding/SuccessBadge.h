#pragma once

#include <QString>
#include <QWidget>

class AnimatedValue;
class Clock;
class ScaleFadeTransition;

// The green confirmation a step shows once its task is done: a check mark and the text on a pale green
// capsule with a thin green edge. While the wizard can be seen and the desktop wants animations it grows
// in from nothing with a bounce as it fades in, its check mark bouncing once, and shrinks away as it fades
// out; a page that opens with its task done shows it at once.
class SuccessBadge : public QWidget {
    Q_OBJECT

public:
    // How long the check mark's bounce lasts.
    static constexpr double kBounceSeconds = 0.5;
    // Room around the capsule for its bounce past full size.
    static constexpr int kBounceRoom = 4;

    SuccessBadge(const QString& text, Clock& clock, bool animates, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Brings the badge in or takes it out.
    void setShown(bool shown);
    bool isShown() const;
    bool isMoving() const;
    ScaleFadeTransition* transition() const { return m_transition; }
    // The check mark's size now, as a share of its own (1 at rest).
    double symbolScale() const;
    // The whole badge's size and opacity now, as it grows in or shrinks away (1 and 1 at rest).
    double scale() const;
    double opacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ScaleFadeTransition* m_transition;
    AnimatedValue* m_bounce;
    bool m_animates;
};
