#pragma once

#include "core/RecorderPanel.h"

#include <QObject>

#include <memory>

class Clock;
class NotchRecorderPanel;
class NotchRecorderView;
class Recorder;
class TranscriptionState;

// Owns the notch recorder: a fresh strip for every dictation at the top of the built-in display (else
// the primary screen), fed from the controller and the recorder, torn down when the dictation is
// dismissed. Independent of the floating recorder: both may show at once.
class NotchWindowManager final : public QObject, public RecorderPanel {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    NotchWindowManager(TranscriptionState& transcriptionState, Recorder& recorder, Clock* clock = nullptr);
    ~NotchWindowManager() override;

    void show() override;
    void hide() override;
    bool isVisible() const override { return m_isVisible; }

    NotchRecorderPanel* panel() const { return m_panel.get(); }
    NotchRecorderView* view() const { return m_view; }

Q_SIGNALS:
    void isVisibleChanged();

private:
    void initializeWindow();
    void deinitializeWindow();
    void bindView();

    TranscriptionState& m_transcriptionState;
    Recorder& m_recorder;
    Clock& m_clock;
    std::unique_ptr<NotchRecorderPanel> m_panel;
    NotchRecorderView* m_view = nullptr;
    bool m_isVisible = false;
};
