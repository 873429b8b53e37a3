#include "indicators/MenuBarIconState.h"

#include "indicators/TrayGlyph.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/Workspace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAtRest = 0.001;

double seconds(Clock::Instant instant) {
    return std::chrono::duration<double>(instant).count();
}

}  // namespace

MenuBarIconState::Services MenuBarIconState::Services::standard() {
    return {Clock::system(), ColorSchemePortal::shared(), &Workspace::shared()};
}

// The resting image is there from the start: a tray given an empty icon shows an empty slot, or nothing.
MenuBarIconState::MenuBarIconState(Services services, QObject* parent)
    : QObject(parent), m_services(services), m_icon(TrayGlyph::icon(TrayFrame{.dark = menuBarIsDark()})) {}

QImage MenuBarIconState::image(int side) const {
    return m_frame ? TrayGlyph::draw(*m_frame, side) : QImage();
}

// --- Binding and state.

void MenuBarIconState::unbind() {
    for (const auto& connection : m_bindings) {
        disconnect(connection);
    }
    m_bindings.clear();
}

void MenuBarIconState::bind(TranscriptionState* transcriptionState) {
    unbind();
    m_transcriptionState = transcriptionState;
    if (transcriptionState != nullptr) {
        m_bindings.push_back(connect(transcriptionState, &TranscriptionState::recordingStateChanged, this, [this] {
            if (const TranscriptionState* state = m_transcriptionState.data(); state != nullptr) {
                handleStateChange(state->recordingState());
            }
        }));
    }
    const auto watchScreen = [this](QScreen* screen) {
        m_bindings.push_back(connect(screen, &QScreen::geometryChanged, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(connect(screen, &QScreen::availableGeometryChanged, this, &MenuBarIconState::forceRender));
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    m_bindings.push_back(connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        forceRender();
    }));
    m_bindings.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, &MenuBarIconState::forceRender));
    m_bindings.push_back(connect(qApp, &QGuiApplication::primaryScreenChanged, this, &MenuBarIconState::forceRender));
    m_bindings.push_back(
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                forceRender();
            }
        }));
    // A change of the scheme redraws the resting image; the idle check skips an unchanged one.
    m_bindings.push_back(
        connect(&m_services.colorScheme, &ColorSchemePortal::schemeChanged, this, &MenuBarIconState::renderFrame));
    if (Workspace* workspace = m_services.workspace) {
        m_bindings.push_back(connect(workspace, &Workspace::didWake, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(
            connect(workspace, &Workspace::sessionDidBecomeActive, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(
            connect(workspace, &Workspace::activeSpaceDidChange, this, &MenuBarIconState::forceRender));
    }
    if (transcriptionState != nullptr && transcriptionState->recordingState() != m_lastState) {
        handleStateChange(transcriptionState->recordingState());
    }
    renderFrame();
}

void MenuBarIconState::handleStateChange(RecordingState state) {
    if (state == m_lastState) {
        return;  // repeated values are dropped
    }
    m_lastState = state;
    const bool wasActive = m_isRecording || m_isTranscribing;
    m_isRecording = state == RecordingState::recording;
    m_isTranscribing = state == RecordingState::transcribing;
    if (m_isRecording || m_isTranscribing) {
        m_targetTransition = 1;
        if (!wasActive) {
            startTimer();
        }
        return;
    }
    m_targetTransition = 0;
    if (!wasActive) {
        renderFrame();
    }
}

void MenuBarIconState::startTimer() {
    m_displayTimer.cancel();
    tick();
}

void MenuBarIconState::scheduleTick() {
    m_displayTimer = m_services.clock.schedule(kFrameInterval, this, [this] { tick(); });
}

void MenuBarIconState::tick() {
    if (m_transitionProgress < m_targetTransition) {
        m_transitionProgress = std::min(m_transitionProgress + kTransitionSpeed, 1.0);
    } else if (m_transitionProgress > m_targetTransition) {
        m_transitionProgress = std::max(m_transitionProgress - kTransitionSpeed * kFadeOutFactor, 0.0);
    }
    renderFrame();
    if (m_transitionProgress <= kAtRest && m_targetTransition == 0) {
        m_transitionProgress = 0;
        m_displayTimer.cancel();
        m_displayTimer = {};
        // The panel may repaint itself after the animation; look again a few times, then rest.
        for (const double delay : kSettleRenders) {
            m_services.clock.schedule(Clock::seconds(delay), this, [this] {
                if (m_targetTransition == 0) {
                    renderFrame();
                }
            });
        }
        return;
    }
    scheduleTick();
}

void MenuBarIconState::forceRender() {
    m_lastIdleAppearanceIsDark.reset();
    renderFrame();
    // A panel's colours may settle only after the event: draw again a little later.
    for (const double delay : kForcedRenders) {
        m_services.clock.schedule(Clock::seconds(delay), this, [this] {
            m_lastIdleAppearanceIsDark.reset();
            renderFrame();
        });
    }
}

bool MenuBarIconState::menuBarIsDark() const {
    return m_services.colorScheme.prefersDark();
}

void MenuBarIconState::renderFrame() {
    const bool dark = menuBarIsDark();
    const double p = m_transitionProgress;
    if (p <= kAtRest && m_targetTransition == 0) {
        if (m_lastIdleAppearanceIsDark == dark) {
            return;  // the resting image for this appearance is already drawn
        }
        m_lastIdleAppearanceIsDark = dark;
    } else {
        m_lastIdleAppearanceIsDark.reset();
    }
    Frame frame;
    frame.progress = p;
    frame.time = seconds(m_services.clock.monotonicNow());
    if (const TranscriptionState* state = m_transcriptionState.data(); state != nullptr) {
        const Recorder& recorder = state->recorder();
        frame.level = recorder.audioMeter().averagePower;
    }
    frame.transcribing = m_isTranscribing;
    frame.dark = dark;
    m_pendingFrame = frame;
    ++m_renderCount;
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &MenuBarIconState::publish, Qt::QueuedConnection);
    }
}

void MenuBarIconState::publish() {
    m_flushScheduled = false;
    if (!m_pendingFrame) {
        return;
    }
    m_frame = m_pendingFrame;
    m_pendingFrame.reset();
    m_icon = TrayGlyph::icon(*m_frame);
    Q_EMIT iconChanged();
}
