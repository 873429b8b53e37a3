/*
 * Builds the panel and its view on show(), wires them to each other and to the two sources, and
 * destroys both on hide(). Heights travel in both directions: the view asks for room through
 * contentHeightChanged, and the panel reports a new screen layout through metricsChanged. The
 * connections use the panel or the view as context, so they end with the window and the next
 * show() starts with fresh ones.
 */
#include "indicators/NotchWindowManager.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "indicators/NotchRecorderPanel.h"
#include "indicators/NotchRecorderView.h"
#include "platform/base/Clock.h"

// The state, the recorder and a given clock are held by reference and must outlive the manager. A
// null clock selects the system one.
NotchWindowManager::NotchWindowManager(TranscriptionState& transcriptionState, Recorder& recorder, Clock* clock)
    : m_transcriptionState(transcriptionState), m_recorder(recorder), m_clock(clock ? *clock : Clock::system()) {}

NotchWindowManager::~NotchWindowManager() {
    deinitializeWindow();
}

void NotchWindowManager::show() {
    // Without any screen the manager stays hidden and emits nothing, so a later show() can try
    // again.
    if (m_isVisible || !NotchRecorderPanel::builtInScreen()) {
        return;
    }
    initializeWindow();
    m_isVisible = true;
    // Has to come before the window is shown, since the view paints nothing until its content is
    // visible.
    m_view->setContentVisible(true);
    m_panel->orderFront();
    Q_EMIT isVisibleChanged();
}

void NotchWindowManager::hide() {
    if (!m_isVisible) {
        return;
    }
    m_isVisible = false;
    deinitializeWindow();
    Q_EMIT isVisibleChanged();
}

void NotchWindowManager::initializeWindow() {
    deinitializeWindow();
    m_panel = std::make_unique<NotchRecorderPanel>();
    const NotchRecorderPanel::Metrics& metrics = m_panel->metrics();
    m_view = new NotchRecorderView(metrics.notchWidth, metrics.notchHeight, m_clock, m_panel.get());
    m_view->setGeometry(m_panel->rect());
    // The lambdas capture this round's objects rather than the members, which are cleared or
    // replaced by later rounds.
    NotchRecorderPanel* panel = m_panel.get();
    NotchRecorderView* view = m_view;
    QObject::connect(view, &NotchRecorderView::contentHeightChanged, panel, [panel, view] {
        // A content height of 46 over a strip of 24 asks for 22 extra. The view is not in a
        // layout, so it must be resized by hand afterwards.
        panel->setExtraHeight(view->contentHeight() - panel->metrics().notchHeight);
        view->setGeometry(panel->rect());
    });
    // setMetrics() itself emits contentHeightChanged, so the extra height is recomputed against
    // the panel's new strip height before the last resize here.
    QObject::connect(panel, &NotchRecorderPanel::metricsChanged, view, [panel, view] {
        view->setMetrics(panel->metrics().notchWidth, panel->metrics().notchHeight);
        view->setGeometry(panel->rect());
    });
    bindView();
}

void NotchWindowManager::deinitializeWindow() {
    // Only the pointer is cleared: the view is the panel's child and is deleted with it.
    m_view = nullptr;
    if (m_panel) {
        m_panel->hide();
        m_panel.reset();
    }
}

void NotchWindowManager::bindView() {
    NotchRecorderView* view = m_view;
    TranscriptionState& state = m_transcriptionState;
    Recorder& recorder = m_recorder;
    // Captured by reference, yet valid after this method returns, because state refers to the
    // long-lived object and not to a local one.
    const auto feedDates = [view, &state] {
        view->setLoadingModel(state.isLoadingModel());
        view->setTranscribeStartDate(state.transcribeStartDate());
    };
    const auto feedModel = [view, &state] {
        const auto& model = state.currentTranscriptionModel();
        view->setModelDisplayName(model ? std::optional<QString>(model->displayName()) : std::nullopt);
    };
    // The current values are pushed first, since the signals connected below report only later
    // changes.
    feedDates();
    feedModel();
    view->setActiveAppIcon(state.activeAppIcon());
    view->setRecordingState(state.recordingState());
    view->setAudioMeter(recorder.audioMeter());

    // The sources outlive the window. With the panel as context its destruction cuts these
    // connections, so no lambda reaches a deleted view.
    QObject* context = m_panel.get();
    QObject::connect(&state, &TranscriptionState::recordingStateChanged, context,
                     [view, &state] { view->setRecordingState(state.recordingState()); });
    QObject::connect(&state, &TranscriptionState::isLoadingModelChanged, context, feedDates);
    QObject::connect(&state, &TranscriptionState::transcribeStartDateChanged, context, feedDates);
    QObject::connect(&state, &TranscriptionState::currentTranscriptionModelChanged, context, feedModel);
    QObject::connect(&state, &TranscriptionState::activeAppChanged, context,
                     [view, &state] { view->setActiveAppIcon(state.activeAppIcon()); });
    QObject::connect(&recorder, &Recorder::audioMeterChanged, context,
                     [view, &recorder] { view->setAudioMeter(recorder.audioMeter()); });
}
