#pragma once

#include "app/RecorderPanel.h"

#include <QPointer>

#include <memory>

class QLabel;
class QWidget;
class Recorder;
class TranscriptionState;

// The floating recorder: a small always-on-top strip near the bottom of the screen that never takes
// the focus (the text goes to the application the user is in). It says whether the dictation records
// or is being transcribed and shows the input level.
class MiniWindowManager final : public RecorderPanel {
public:
    MiniWindowManager(TranscriptionState& transcriptionState, Recorder& recorder);
    ~MiniWindowManager() override;

    void show() override;
    void hide() override;
    bool isVisible() const override { return m_isVisible; }

    // The panel while shown (tests).
    QWidget* panel() const { return m_panel.get(); }

private:
    void refresh();

    TranscriptionState& m_transcriptionState;
    Recorder& m_recorder;
    std::unique_ptr<QWidget> m_panel;
    QPointer<QLabel> m_label;
    QPointer<QLabel> m_level;
    bool m_isVisible = false;
};
