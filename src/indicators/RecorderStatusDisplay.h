#pragma once

#include "audio/AudioMeter.h"
#include "core/RecordingState.h"
#include "platform/base/Clock.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class AudioVisualizer;
class ProcessingStatusDisplay;
class StaticVisualizer;

// What a recorder panel shows of the dictation: live level bars while recording, the processing
// status while transcribing, resting bars otherwise. A change of widget cross-fades over 0.2 s. The
// notch strip passes its height so that the bars fit it; the floating recorder passes none.
class RecorderStatusDisplay : public QWidget {
    Q_OBJECT

public:
    enum class Content { resting, levels, processing };
    static constexpr int kFadeMs = 200;

    explicit RecorderStatusDisplay(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setCurrentState(RecordingState state);
    void setAudioMeter(const AudioMeter& meter);
    void setMenuBarHeight(std::optional<double> height);
    void setLoadingModel(bool loading);
    void setTranscribeStartDate(std::optional<QDateTime> date);

    Content content() const { return m_content; }
    // The widget shown now (the one fading in while a change runs).
    QWidget* currentWidget() const { return m_current; }
    AudioVisualizer* levels() const;
    ProcessingStatusDisplay* processing() const;
    StaticVisualizer* resting() const;
    // Ends running fades and bar animations (previews and tests).
    void settle();

    // The vertical scale of the bars in a strip of this height: 1 without one, else
    // min((height − 8) ÷ 25, 1).
    static double stripFactor(std::optional<double> menuBarHeight);
    static Content contentFor(RecordingState state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void swapContent(Content content);

    Clock& m_clock;
    RecordingState m_state = RecordingState::idle;
    AudioMeter m_meter;
    std::optional<double> m_menuBarHeight;
    bool m_isLoadingModel = false;
    std::optional<QDateTime> m_transcribeStartDate;
    Content m_content = Content::resting;
    QPointer<QWidget> m_current;
};
