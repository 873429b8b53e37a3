#pragma once

#include "core/RecordingState.h"

#include <QColor>
#include <QString>
#include <QWidget>

class Clock;
class Recorder;
class TextLabel;

// The sidebar footer's live light: a grey dot at rest, a level meter and a pulsing red dot while
// recording, a breathing purple dot while transcribing, and beside a running dictation a short status word. Built for one
// state; the sidebar builds a new one whenever the state changes, so every indicator starts afresh.
class SidebarRecordingLED : public QWidget {
    Q_OBJECT

public:
    enum class Indicator { restingDot, levelMeterAndPulsingDot, transcribingPulse };
    enum class WordColour { secondaryFaint, red, purple };

    SidebarRecordingLED(RecordingState recordingState, Recorder& recorder, bool isLoadingModel, Clock& clock,
                        QWidget* parent = nullptr);

    static Indicator indicator(RecordingState recordingState);
    // "Loading model", "Transcribing", "REC" or, at rest, "Not recording"; nothing while a recorder is put
    // away.
    static QString statusWord(RecordingState recordingState, bool isLoadingModel);
    static WordColour wordColour(RecordingState recordingState, bool isLoadingModel);
    static QColor colour(WordColour colour, const QPalette& palette);

    RecordingState recordingState() const { return m_recordingState; }
    bool isLoadingModel() const { return m_isLoadingModel; }
    TextLabel* word() const { return m_word; }

private:
    RecordingState m_recordingState;
    bool m_isLoadingModel;
    TextLabel* m_word;
};
