#pragma once

#include <QWidget>

class AppProfileManager;
struct ViewEnvironment;

// The Recording tab: recorder style, recording trigger, transcription prompt, text cleanup, polish and
// the per-app profiles, one section after the other.
class RecordingTab : public QWidget {
    Q_OBJECT

public:
    RecordingTab(const ViewEnvironment& environment, AppProfileManager& appProfiles, QWidget* parent = nullptr);
};
