#pragma once

#include "core/RecordingState.h"
#include "ui/dashboard/DashboardCard.h"

class Clock;
class Recorder;
class VUMeterView;

// The live input level: the needle meter over "Audio Level". The whole card is a button that opens the
// sound settings.
class InputLevelCard : public DashboardCard {
    Q_OBJECT

public:
    InputLevelCard(Recorder& recorder, RecordingState recordingState, Clock& clock, QWidget* parent = nullptr);

    VUMeterView* meter() const { return m_meter; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VUMeterView* m_meter;
    bool m_pressed = false;
};
