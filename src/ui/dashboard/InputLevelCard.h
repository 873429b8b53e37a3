#pragma once

#include "core/RecordingState.h"
#include "ui/dashboard/DashboardCard.h"

class Clock;
class Recorder;
class TextLabel;
class VUMeterView;

// The live input level: the needle meter over "Audio Level". While a dictation records, the caption says
// so in words beside it, in red: the needle and the lamp alone read as a meter that merely hears something.
// The whole card is a button that opens the sound settings.
class InputLevelCard : public DashboardCard {
    Q_OBJECT

public:
    InputLevelCard(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent = nullptr);

    VUMeterView* meter() const { return m_meter; }
    void setRecordingState(RecordingState state);
    // The words under the meter, as shown: "Audio Level", and while recording what is happening.
    QString captionText() const;

Q_SIGNALS:
    void clicked();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recolour();

    VUMeterView* m_meter;
    TextLabel* m_caption;
    TextLabel* m_recording;
    bool m_pressed = false;
};
