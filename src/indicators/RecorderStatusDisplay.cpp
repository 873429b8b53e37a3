/*
 * Holds one child widget at a time for the state of the dictation and replaces it when the kind of
 * content changes. The setters store what they are given, and pass it on at once if the widget it
 * concerns is the current one; swapContent() hands the stored strip height, loading flag and start
 * date to a widget created later. While a cross-fade runs the outgoing widget is still a child,
 * though m_current already points to the new one. That is why settle() and resizeEvent() go
 * through all direct children.
 */
#include "indicators/RecorderStatusDisplay.h"

#include "indicators/AudioVisualizer.h"
#include "indicators/ProcessingStatusDisplay.h"
#include "indicators/StaticVisualizer.h"
#include "ui/common/MotionCurves.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

constexpr double kStripInset = 8;
constexpr double kFullStrip = 25;

// Fades `widget` between two opacities; the effect lives only as long as the fade, so a panel at rest
// paints without an offscreen pass. `done` runs at the end (or never, when the widget goes first).
void fade(QWidget* widget, double from, double to, std::function<void()> done) {
    // The widget owns its effect: installing another one, or null, deletes this one.
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    // As a child of the widget, the animation goes with it, and settle() can find it there.
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(RecorderStatusDisplay::kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(MotionCurves::easeInOut());
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, done = std::move(done)] {
        // The effect is removed before `done` runs, as `done` may dispose of the widget.
        widget->setGraphicsEffect(nullptr);
        if (done) {
            done();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

RecorderStatusDisplay::RecorderStatusDisplay(Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Called directly because m_content already says resting: setCurrentState() would see no
    // change and create nothing.
    swapContent(Content::resting);
}

double RecorderStatusDisplay::stripFactor(std::optional<double> menuBarHeight) {
    if (!menuBarHeight) {
        return 1.0;
    }
    // A height of 24 gives (24 − 8) ÷ 25 = 0.64, 33 and more give 1, 8 and less give 0.
    return std::clamp((*menuBarHeight - kStripInset) / kFullStrip, 0.0, 1.0);
}

RecorderStatusDisplay::Content RecorderStatusDisplay::contentFor(RecordingState state) {
    switch (state) {
    case RecordingState::recording:
        return Content::levels;
    case RecordingState::transcribing:
        return Content::processing;
    case RecordingState::idle:
    case RecordingState::busy:
        return Content::resting;
    }
    return Content::resting;
}

AudioVisualizer* RecorderStatusDisplay::levels() const {
    // Null when another kind of widget is current, which is how the setters find out whom to tell.
    return qobject_cast<AudioVisualizer*>(m_current.data());
}

ProcessingStatusDisplay* RecorderStatusDisplay::processing() const {
    return qobject_cast<ProcessingStatusDisplay*>(m_current.data());
}

StaticVisualizer* RecorderStatusDisplay::resting() const {
    return qobject_cast<StaticVisualizer*>(m_current.data());
}

void RecorderStatusDisplay::setCurrentState(RecordingState state) {
    m_state = state;
    const Content wanted = contentFor(state);
    // Compares contents, not states: going from idle to busy keeps the resting bars instead of
    // fading them into identical ones.
    if (wanted != m_content) {
        swapContent(wanted);
    }
}

void RecorderStatusDisplay::setAudioMeter(const AudioMeter& meter) {
    m_meter = meter;
    if (AudioVisualizer* bars = levels()) {
        bars->setAudioMeter(meter);
    }
}

void RecorderStatusDisplay::setMenuBarHeight(std::optional<double> height) {
    // Kept even while the processing status is shown, so that the next bars start at the right
    // scale.
    m_menuBarHeight = height;
    if (AudioVisualizer* bars = levels()) {
        bars->setVerticalScale(stripFactor(height));
    } else if (StaticVisualizer* rest = resting()) {
        rest->setVerticalScale(stripFactor(height));
    }
}

void RecorderStatusDisplay::setLoadingModel(bool loading) {
    m_isLoadingModel = loading;
    if (ProcessingStatusDisplay* status = processing()) {
        status->setLoadingModel(loading);
    }
}

void RecorderStatusDisplay::setTranscribeStartDate(std::optional<QDateTime> date) {
    m_transcribeStartDate = date;
    if (ProcessingStatusDisplay* status = processing()) {
        status->setStartDate(std::move(date));
    }
}

void RecorderStatusDisplay::swapContent(Content content) {
    const QColor white(Qt::white);
    QWidget* next = nullptr;
    switch (content) {
    case Content::levels: {
        // A fresh widget per recording: its bars start at the bottom.
        auto* bars = new AudioVisualizer(white, m_clock, this);
        bars->setVerticalScale(stripFactor(m_menuBarHeight));
        next = bars;
        break;
    }
    case Content::processing:
        next = new ProcessingStatusDisplay(white, m_isLoadingModel, m_transcribeStartDate, m_clock, this);
        break;
    case Content::resting: {
        auto* rest = new StaticVisualizer(AudioVisualizer::kBarCount, AudioVisualizer::kBarWidth,
                                          AudioVisualizer::kBarSpacing, white, m_clock, this);
        rest->setVerticalScale(stripFactor(m_menuBarHeight));
        next = rest;
        break;
    }
    }
    m_content = content;
    next->setGeometry(rect());

    QWidget* previous = m_current.data();
    m_current = next;
    // Without a visible panel there is nothing to fade: in the constructor, or while hidden, the
    // change takes effect at once.
    const bool animate = isVisible() && previous != nullptr;
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    next->show();
    if (previous != nullptr) {
        if (animate) {
            // This runs inside a signal of an animation that is the widget's own child, so the
            // deletion has to wait for the event loop.
            fade(previous, 1.0, 0.0, [previous] { previous->deleteLater(); });
        } else {
            delete previous;
        }
    }
    if (animate) {
        fade(next, 0.0, 1.0, {});
    }
}

void RecorderStatusDisplay::settle() {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Finds the fades of both the outgoing and the incoming widget. Ending one deletes its
        // animation and the outgoing widget only later, from the event loop, so the lists being
        // walked stay valid. The easing inside StaticVisualizer is a member without a parent and
        // is not found here, hence its own settle() below.
        for (QAbstractAnimation* animation : child->findChildren<QAbstractAnimation*>()) {
            // Reaching the end finishes the fade and runs what follows it.
            animation->setCurrentTime(animation->totalDuration());
        }
    }
    if (AudioVisualizer* bars = levels()) {
        bars->settle();
    } else if (StaticVisualizer* rest = resting()) {
        rest->settle();
    }
}

void RecorderStatusDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The outgoing widget is resized too, so that both stay aligned during a fade.
        child->setGeometry(rect());
    }
}
