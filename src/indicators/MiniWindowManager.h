#pragma once

#include "core/RecorderPanel.h"

#include <QObject>

#include <memory>

class Clock;
class MiniRecorderPanel;
class MiniRecorderView;
class NotificationCenter;
class Recorder;
class TranscriptionState;
class UserDefaults;

// Owns the floating recorder: builds a fresh panel and capsule for every dictation, feeds the capsule
// from the controller and the recorder, and tears both down when the dictation is dismissed.
class MiniWindowManager final : public QObject, public RecorderPanel {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    struct Services {
        Clock& clock;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        static Services standard();
    };

    MiniWindowManager(TranscriptionState& transcriptionState, Recorder& recorder,
                      Services services = Services::standard());
    ~MiniWindowManager() override;

    void show() override;
    void hide() override;
    bool isVisible() const override { return m_isVisible; }

    // While shown (tests).
    MiniRecorderPanel* panel() const { return m_panel.get(); }
    MiniRecorderView* view() const { return m_view; }

Q_SIGNALS:
    void isVisibleChanged();

private:
    void initializeWindow();
    void deinitializeWindow();
    void bindView();

    TranscriptionState& m_transcriptionState;
    Recorder& m_recorder;
    Services m_services;
    std::unique_ptr<MiniRecorderPanel> m_panel;
    MiniRecorderView* m_view = nullptr;
    bool m_isVisible = false;
};
