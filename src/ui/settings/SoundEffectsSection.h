#pragma once

#include "audio/SoundTheme.h"
#include "ui/settings/SettingsSection.h"

#include <QList>

#include <chrono>

class Clock;
class CueSoundRow;
class DisclosureChevron;
class QAbstractButton;
class QComboBox;
class QPushButton;
class QSlider;
class SettingsToggleRow;
class TextLabel;
struct AudioPaneServices;

// The dictation cues: on or off, a theme, their volume, each cue's own sound, and the user's imported
// sounds. Every control is the sound manager's; a refused import shows its note as a toast.
class SoundEffectsSection : public SettingsSection {
    Q_OBJECT

public:
    // The theme preview leaves this much between the three cues.
    static constexpr std::chrono::milliseconds kPreviewPause{500};
    static constexpr int kVolumeSteps = 20;

    SoundEffectsSection(AudioPaneServices& services, Clock& clock, QWidget* parent = nullptr);

    SettingsToggleRow* feedbackRow() const { return m_feedback; }
    // The theme, volume, cue and import parts: shown while the cues are on.
    QWidget* details() const { return m_details; }
    QComboBox* themeMenu() const { return m_themeMenu; }
    QPushButton* themePreview() const { return m_themePreview; }
    QSlider* volumeSlider() const { return m_volumeSlider; }
    TextLabel* volumeText() const { return m_volumeText; }
    QAbstractButton* customizeToggle() const { return m_customize; }
    QWidget* cueRows() const { return m_cuePanel; }
    // Over the cue rows while they are open: whose sounds they are.
    TextLabel* cueNote() const { return m_cueNote; }
    CueSoundRow* cueRow(int index) const { return m_cues.value(index); }
    QPushButton* importButton() const { return m_import; }
    // The imported sounds' rows, by key: each has a "Play" and a "Delete" button.
    QWidget* importedList() const { return m_importedList; }
    QWidget* importedRow(const QString& key) const;

    // Hands each chosen file to the sound manager in turn; a refused one shows its note.
    void importFiles(const QStringList& paths);

private:
    void showEnabled();
    void showTheme();
    void showVolume();
    void showImported();
    void previewTheme();
    void setCustomizeOpen(bool open);

    AudioPaneServices& m_services;
    Clock& m_clock;
    SettingsToggleRow* m_feedback;
    QWidget* m_details;
    QComboBox* m_themeMenu;
    QPushButton* m_themePreview;
    QSlider* m_volumeSlider;
    TextLabel* m_volumeText;
    QAbstractButton* m_customize;
    DisclosureChevron* m_chevron;
    TextLabel* m_cueNote;
    QWidget* m_cuePanel;
    QList<CueSoundRow*> m_cues;
    QPushButton* m_import;
    QWidget* m_importedList;
};
