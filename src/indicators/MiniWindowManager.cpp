#include "indicators/MiniWindowManager.h"

#include "app/TranscriptionState.h"
#include "audio/Recorder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int kWidth = 220;
constexpr int kHeight = 40;
constexpr int kBottomMargin = 80;
constexpr int kLevelBars = 10;

}  // namespace

MiniWindowManager::MiniWindowManager(TranscriptionState& transcriptionState, Recorder& recorder)
    : m_transcriptionState(transcriptionState), m_recorder(recorder) {}

MiniWindowManager::~MiniWindowManager() = default;

void MiniWindowManager::show() {
    if (m_isVisible) {
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setObjectName(QStringLiteral("floatingRecorder"));
    m_panel->setStyleSheet(
        QStringLiteral("#floatingRecorder { background: rgba(20, 20, 20, 230); border-radius: 12px; }"
                       "QLabel { color: white; }"));
    auto* layout = new QHBoxLayout(m_panel.get());
    m_label = new QLabel(m_panel.get());
    m_level = new QLabel(m_panel.get());
    layout->addWidget(m_label);
    layout->addStretch();
    layout->addWidget(m_level);
    const QRect area = screen->availableGeometry();
    m_panel->setGeometry(area.center().x() - kWidth / 2, area.bottom() - kBottomMargin - kHeight, kWidth, kHeight);

    QObject::connect(&m_transcriptionState, &TranscriptionState::recordingStateChanged, m_panel.get(),
                     [this] { refresh(); });
    QObject::connect(&m_transcriptionState, &TranscriptionState::isLoadingModelChanged, m_panel.get(),
                     [this] { refresh(); });
    QObject::connect(&m_recorder, &Recorder::audioMeterChanged, m_panel.get(), [this] { refresh(); });
    refresh();
    m_isVisible = true;
    m_panel->show();
}

void MiniWindowManager::hide() {
    if (!m_isVisible) {
        return;
    }
    m_isVisible = false;
    m_panel.reset();
}

void MiniWindowManager::refresh() {
    if (!m_label || !m_level) {
        return;
    }
    QString status;
    switch (m_transcriptionState.recordingState()) {
    case RecordingState::recording:
        status = QStringLiteral("● Recording");
        break;
    case RecordingState::transcribing:
        status = m_transcriptionState.isLoadingModel() ? QStringLiteral("Warming up") : QStringLiteral("Transcribing");
        break;
    case RecordingState::idle:
    case RecordingState::busy:
        status = QString();
        break;
    }
    m_label->setText(status);
    const int lit = m_transcriptionState.recordingState() == RecordingState::recording
                        ? static_cast<int>(m_recorder.audioMeter().averagePower * kLevelBars + 0.5)
                        : 0;
    m_level->setText(QString(lit, QChar(0x2588)) + QString(kLevelBars - lit, QChar(0x2581)));
}
