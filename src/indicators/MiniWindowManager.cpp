/*
 * Creates the recorder's window on show() and destroys it on hide(), so each appearance starts
 * with a new panel and view. While the window exists, bindView carries changes from the
 * transcription state and the recorder into the view. Both objects are held by reference and must
 * outlive the manager.
 */
#include "indicators/MiniWindowManager.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "indicators/MiniRecorderPanel.h"
#include "indicators/MiniRecorderView.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"

#include <QGuiApplication>

MiniWindowManager::Services MiniWindowManager::Services::standard() {
    return {Clock::system(), UserDefaults::standard(), NotificationCenter::defaultCenter()};
}

MiniWindowManager::MiniWindowManager(TranscriptionState& transcriptionState, Recorder& recorder, Services services)
    : m_transcriptionState(transcriptionState), m_recorder(recorder), m_services(services) {}

// Takes the window down without emitting isVisibleChanged.
MiniWindowManager::~MiniWindowManager() {
    deinitializeWindow();
}

void MiniWindowManager::show() {
    // Without a screen nothing is created and the manager stays hidden, so a later call can try
    // again.
    if (m_isVisible || QGuiApplication::screens().isEmpty()) {
        return;
    }
    initializeWindow();
    m_panel->show();
    m_isVisible = true;
    // Comes after the panel is shown, because the view plays its entry only when it is already
    // visible.
    m_view->setContentVisible(true);
    Q_EMIT isVisibleChanged();
}

void MiniWindowManager::hide() {
    if (!m_isVisible) {
        return;
    }
    // The flag and the window are both settled before the signal, so its receivers see the final
    // state.
    m_isVisible = false;
    deinitializeWindow();
    Q_EMIT isVisibleChanged();
}

void MiniWindowManager::initializeWindow() {
    deinitializeWindow();
    m_panel = std::make_unique<MiniRecorderPanel>(MiniRecorderPanel::calculateWindowMetrics(), m_services.defaults,
                                                  m_services.notifications);
    // The panel owns the view as its Qt parent, so it must not be deleted separately.
    m_view = new MiniRecorderView(m_services.clock, m_panel.get());
    m_view->setGeometry(m_panel->rect());
    bindView();
}

void MiniWindowManager::deinitializeWindow() {
    // Cleared first because destroying the panel deletes the view too.
    m_view = nullptr;
    if (m_panel) {
        m_panel->hide();
        m_panel.reset();
    }
}

void MiniWindowManager::bindView() {
    MiniRecorderView* view = m_view;
    TranscriptionState& state = m_transcriptionState;
    Recorder& recorder = m_recorder;
    // Holds the view pointer by value, since the connections keep copies of this function after
    // bindView returns.
    const auto feedDates = [view, &state] {
        view->setLoadingModel(state.isLoadingModel());
        view->setTranscribeStartDate(state.transcribeStartDate());
    };
    // The signals report only later changes, so the current values are put in by hand once.
    feedDates();
    view->setActiveAppIcon(state.activeAppIcon());
    view->setRecordingState(state.recordingState());
    view->setAudioMeter(recorder.audioMeter());

    // The panel is the context: every connection ends with the window.
    QObject* context = m_panel.get();
    connect(&state, &TranscriptionState::recordingStateChanged, context,
            [view, &state] { view->setRecordingState(state.recordingState()); });
    connect(&state, &TranscriptionState::isLoadingModelChanged, context, feedDates);
    connect(&state, &TranscriptionState::transcribeStartDateChanged, context, feedDates);
    connect(&state, &TranscriptionState::activeAppChanged, context,
            [view, &state] { view->setActiveAppIcon(state.activeAppIcon()); });
    connect(&recorder, &Recorder::audioMeterChanged, context,
            [view, &recorder] { view->setAudioMeter(recorder.audioMeter()); });
}
