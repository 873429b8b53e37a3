#pragma once

#include <QWidget>

#include <functional>

class CapsuleActionButton;
class OnboardingModel;
class TextLabel;

// The ways to a first speech model where the download failed, cannot start or has not brought one yet:
// try the download again (once it has failed), the system speech engine (no download, works offline),
// or a whisper.cpp model file the user already has. Shown on the model step after a failure and on the
// try-it step when the recording key found no model.
class ModelChoices : public QWidget {
    Q_OBJECT

public:
    static inline const QString systemSpeechText =
        QStringLiteral("System Speech needs no download and works offline, in English.");

    // Asks the user for a model file; empty when none was chosen.
    using FileChooser = std::function<QString(QWidget* parent)>;
    // Replaces the file dialog for the choices made from now on (tests); an empty one restores it.
    static void installFileChooser(FileChooser chooser);

    explicit ModelChoices(OnboardingModel& model, QWidget* parent = nullptr);

    CapsuleActionButton* retryButton() const { return m_retry; }
    CapsuleActionButton* systemSpeechButton() const { return m_systemSpeech; }
    CapsuleActionButton* importButton() const { return m_import; }
    TextLabel* captionLabel() const { return m_caption; }
    TextLabel* importErrorLabel() const { return m_importError; }

    void refresh();
    // Whether the line under the choices explains System Speech; its words stay the button's tooltip.
    void setExplained(bool explained);
    // Whether Retry is the filled button the row leads with (the model step, where the download is the
    // step's own task).
    void setRetryLeads(bool leads);
    // Gives the keyboard focus to the choice that works right away (System Speech where it is installed):
    // Space then takes it.
    void focusSuggested();

private:
    OnboardingModel& m_model;
    CapsuleActionButton* m_retry;
    CapsuleActionButton* m_systemSpeech;
    CapsuleActionButton* m_import;
    TextLabel* m_caption;
    TextLabel* m_importError;
    bool m_explained = true;
};
