#pragma once

#include "ui/common/AnimatedValue.h"

#include <QObject>

#include <optional>

class Clock;
class ScaleFadeEffect;
class QWidget;

// Brings a widget in and takes it out with a scale-and-fade: it grows from a smaller size (about its
// centre, or a corner) as it fades in, and shrinks back as it fades out before it is hidden. It moves only
// while the widget's window can be seen and the desktop wants animations; otherwise, and when the widget
// is first given its state, it shows or hides at once. At rest no effect is left on the widget, and a
// widget hidden part-way (its window minimized or closed) ends where it was going.
class ScaleFadeTransition : public QObject {
    Q_OBJECT

public:
    struct Look {
        // The size it grows from and shrinks to, as a share of its own.
        double fromScale = 0.8;
        Qt::Alignment anchor = Qt::AlignCenter;
        AnimatedValue::Timing in;
        // Coming in by a spring instead (it may overshoot: a bounce).
        std::optional<AnimatedValue::Spring> inSpring;
        AnimatedValue::Timing out;
        // A widget that paints itself scaled and faded by progress() (no effect is laid on it): one inside
        // a page that may itself be drawn through an effect, which Qt cannot nest.
        bool drawsItself = false;
    };

    ScaleFadeTransition(QWidget* widget, Clock& clock, bool animates, const Look& look);

    // Where the widget is going: shown, or hidden once it has gone.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    bool isMoving() const;
    // 0 gone, 1 in place (a spring may pass it).
    double progress() const;
    // Ends a motion under way where it was going.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget* m_widget;
    AnimatedValue* m_progress;
    Look m_look;
    bool m_animates;
    bool m_shown = false;
    bool m_given = false;
};
