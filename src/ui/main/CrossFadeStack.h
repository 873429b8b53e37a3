#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QStackedLayout;
class QVariantAnimation;

// Hosts one view at a time and swaps views with a cross-fade: the new view fades in over the old one
// while the old one fades out, both on the same curve, so the page changes in place.
class CrossFadeStack : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMilliseconds = 500;

    explicit CrossFadeStack(int fadeMilliseconds = kFadeMilliseconds, QWidget* parent = nullptr);

    int fadeMilliseconds() const;

    // Takes ownership of `view` and makes it the current view at once. With `animated`, the previous
    // view stays on screen, fading out, until the fade ends; it is deleted after that (right away
    // without `animated`). A fade still running when this is called is finished first.
    void setView(QWidget* view, bool animated);
    QWidget* currentView() const { return m_current; }

    bool isFading() const;
    // Ends a running fade at once, as if its time had run out.
    void finishFade();

    // The ease-in-out timing curve (slow start, slow end) of the fade.
    static QEasingCurve fadeCurve();
    // Whether a widget inside `view` is drawn through a graphics effect of its own.
    static bool holdsAnEffect(const QWidget* view);

Q_SIGNALS:
    // After an animated swap ends, naturally or through finishFade().
    void fadeFinished();

private:
    void applyProgress(qreal progress);
    void endFade();
    void retire(QWidget* view);
    QStackedLayout* m_layout;
    QVariantAnimation* m_animation;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QPointer<QGraphicsOpacityEffect> m_enterEffect;
    QPointer<QGraphicsOpacityEffect> m_leaveEffect;
};
