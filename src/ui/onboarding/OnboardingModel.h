#pragma once

#include "core/NoteSubject.h"
#include "core/OnboardingProbes.h"
#include "core/RecordingSound.h"
#include "platform/base/Clock.h"
#include "ui/onboarding/RecordingKeyUse.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

class DefaultModelInstaller;
class HotkeyManager;
class ModelContext;
class TranscriptionModel;
class TranscriptionState;
class UserDefaults;
struct Notification;

// Everything the first-run wizard knows, apart from any widget: the step shown, each step's gate and
// choices, and the delays and re-checks of the steps, all on the Clock. The pages draw from it and
// call it; it stores what a step chooses through the owners of those settings at once, and stores
// "hasCompletedOnboarding" when the user finishes. Every wizard starts afresh at step 0.
class OnboardingModel : public QObject {
    Q_OBJECT

public:
    enum Step { welcome, microphone, accessibility, recordingKey, indicators, model, packs, shortcuts, tryItOut };
    static constexpr int kTotalSteps = 9;

    // The wizard's hues per step: the accent, or a named colour.
    enum class StepHue { accent, blue, orange, green };

    // A granted permission lets the user see the badge before the page moves on.
    static constexpr double kAutoAdvanceSeconds = 1.5;
    // How often a page that waits for the desktop asks again.
    static constexpr double kRecheckSeconds = 1.0;
    // The wizard paints its first page before the download takes the network.
    static constexpr double kDownloadStartSeconds = 0.5;
    static constexpr int kCountdownFrom = 3;
    static constexpr double kCountdownStepSeconds = 1.0;
    static constexpr double kTipSeconds = 5.0;
    static constexpr double kConfettiSeconds = 3.0;
    static constexpr double kAfterConfettiSeconds = 0.5;
    // Long enough to read "Model ready!" before the wizard moves on.
    static constexpr double kReadyAdvanceSeconds = 2.5;
    // After the page's entrance, so the caret lands in a settled editor.
    static constexpr double kEditorFocusSeconds = 0.4;
    // A retry that fails at once (no network) still shows that it tried, for at least this long.
    static constexpr double kMinimumTrySeconds = 1.0;
    // A page moves on by itself only once the pointer has rested this long: a click on its way is meant for
    // the page it began on, not for the one that would take its place.
    static constexpr double kPointerRestSeconds = 0.8;

    static inline const std::array<QString, 4> educationTips = {
        QStringLiteral("Hold your recording key to record. Let go when you’re finished talking."),
        QStringLiteral("Your voice never leaves your computer. No cloud, no account."),
        QStringLiteral("Customize formatting and vocabulary in Settings."),
        QStringLiteral("Works fully offline once the model is downloaded."),
    };
    // The voice shortcuts the wizard offers, in their order.
    static inline const std::array<QString, 3> shortcutTriggers = {
        QStringLiteral("insert my email"),
        QStringLiteral("insert my phone"),
        QStringLiteral("insert my address"),
    };

    struct Services {
        TranscriptionState& transcriptionState;
        ModelContext& modelContext;
        UserDefaults& defaults;
        Clock& clock;
        // Null where no key monitor runs; the key step then shows the stored key read-only.
        HotkeyManager* hotkeys;
        OnboardingProbes& probes;
    };

    explicit OnboardingModel(const Services& services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    const Services& services() const { return m_services; }
    DefaultModelInstaller& installer() const { return m_installer; }
    // Whether the desktop wants animations: the wizard's decorative motion follows it.
    bool animates() const { return m_animates; }

    // Once, when the wizard first comes on screen: the first page's arrival and the default model's start.
    void start();

    int currentStep() const { return m_currentStep; }
    bool navigateForward() const { return m_navigateForward; }
    StepHue stepHue() const;
    bool canContinue() const;
    // The key step's gate: "Custom" is chosen and no shortcut has been recorded for it yet.
    bool needsCustomShortcut() const;
    // Continue: installs the chosen packs on the packs step, then moves on.
    void goForward();
    // Back, from step 1 on.
    void goBack();
    // Moves on from `from` after `seconds`, unless the wizard has left `from` by then; later while the
    // pointer is pressed, until it has rested for kPointerRestSeconds.
    void autoAdvance(int from, double seconds);
    // The wizard's pointer: pressed on the wizard, and released.
    void pointerPressed();
    void pointerReleased();
    // Get Started and the try-it-out page's skip.
    void finish();
    bool isFinished() const;

    // Microphone step. Without a usable input the step says why and Continue opens all the same: the
    // cause is often one the wizard cannot fix (no sound server, no microphone), and each press of the
    // recording key then says why nothing records.
    bool micGranted() const { return m_mic == OnboardingProbes::Microphone::granted; }
    OnboardingProbes::Microphone microphoneState() const { return m_mic; }
    bool canOpenSoundSettings() const { return m_canOpenSoundSettings; }
    void openSoundSettings();

    // Accessibility step: what is missing, and whether Continue is open despite it.
    const QList<OnboardingProbes::AccessIssue>& accessIssues() const { return m_access; }
    bool accessGranted() const { return m_access.isEmpty(); }
    void turnOnAccessibility();
    void requestTypingConsent();
    // Whether a button of the step asked the desktop for this missing piece. Each is asked apart: once the
    // service is on, typing may still wait for a question nobody has put yet.
    bool accessAsked(OnboardingProbes::AccessIssue issue) const { return m_accessAskedFor.contains(issue); }

    // Indicator step: the three flags of the controller, loaded each time the step is shown.
    bool floatingEnabled() const { return m_floating; }
    bool menuBarEnabled() const { return m_menuBar; }
    bool notchEnabled() const { return m_notch; }
    void setFloatingEnabled(bool on);
    void setMenuBarEnabled(bool on);
    void setNotchEnabled(bool on);

    // Model step.
    int countdownSeconds() const { return m_countdown; }
    int tipIndex() const { return m_tipIndex; }
    QString currentTip() const;
    bool showConfetti() const { return m_showConfetti; }
    void cancelDownload();
    // A download the user cancelled on this visit of the step: nothing counts down until they start it
    // again (the step's Download button) or come back to the step.
    bool downloadCancelled() const { return m_downloadCancelled; }
    void downloadAgain();
    void retryDownload();
    // "Skip": on without a download.
    void skipModel();
    // Back to the model step from a step after it, where its other ways to a model are (the corner's
    // "Other Models" after a failed download).
    void showModelChoices();
    // Retry shows its try (the waiting ring) for at least kMinimumTrySeconds, and then, should it fail
    // again, when it tried last.
    bool isRetrying() const { return m_retrying; }
    const std::optional<QDateTime>& lastRetry() const { return m_lastRetry; }
    // The model step leads with a button of its own (Retry after a failed download, Download after a
    // cancelled one): Continue, the way on without a model, steps back beside it.
    bool modelStepLeads() const;

    // What the first run offers where the download failed, cannot start or has not brought a model yet:
    // the system speech engine (no download; English) and a model file the user has.
    bool canUseSystemSpeech() const;
    // Makes the system speech engine the current model.
    void useSystemSpeech();
    // Copies a whisper.cpp model file the user picked into the models folder and makes it current.
    void importModel(const QString& path);
    bool isImporting() const { return m_importing; }
    // Why the last import brought no model; empty when it did.
    const QString& importError() const { return m_importError; }
    // A model chosen here instead of the download (the system engine or an imported file) is usable now.
    bool hasChosenModel() const;
    // The model step is done: the download finished, or another model was chosen here.
    bool modelReady() const;
    // The display name of the model the step is done with; empty when it is not.
    QString readyModelName() const;
    // Whether a dictation could run now.
    bool hasUsableModel() const;

    // No model can run, and the try-it step says what is missing and offers the choices above: once the
    // recording key was pressed without one, and on that step whenever no download is under way.
    bool showsMissingModel() const;
    // Whether a dictation could land in the try-it step's editor now: a model to run and a microphone.
    bool canTryDictation() const;
    // Whether the wizard, as it stands, shows what a note about `subject` tells: the default model's
    // failed download, a failed import, the need of a model. The view asks it while it is seen.
    bool showsInPlace(const NoteSubject& subject) const;

    // Packs step.
    const QSet<QString>& selectedPacks() const { return m_selectedPacks; }
    void togglePack(const QString& id);
    bool packsInstalled() const { return m_packsInstalled; }
    // Why the chosen packs could not be stored; empty when they could. The step stays until they are,
    // or until the user takes them off the choice.
    const QString& packsError() const { return m_packsError; }

    // Voice shortcuts step: the texts typed for each trigger, stored when the step is left.
    QString shortcutText(int index) const { return m_shortcutTexts.at(static_cast<size_t>(index)); }
    void setShortcutText(int index, const QString& text);
    bool shortcutsSaved() const { return m_shortcutsSaved; }
    // Why the last save failed; empty when it did not.
    const QString& shortcutsError() const { return m_shortcutsError; }

    // Try-it-out step.
    const QString& tryItOutText() const { return m_tryItOutText; }
    void setTryItOutText(const QString& text);
    bool hasTestedHotkey() const { return m_hasTestedHotkey; }
    // The last dictation on the try-it step came to no words: the step says so, and what to try (its
    // NoWordsStory, by tryItOutSound()), until words arrive or the next dictation starts.
    bool tryItOutHadNoWords() const { return m_tryItOutNoWords.has_value(); }
    // What that dictation's recording held, as far as it is known; unknown when there is none.
    RecordingSound tryItOutSound() const;

    // The recording key as chosen: the choice's name, or the custom shortcut's text.
    QString shortcutDisplayName() const;
    // The key to press on this desktop, and how (held, or pressed to start and again to stop).
    RecordingKeyUse keyUse() const;

Q_SIGNALS:
    // Anything a page shows changed.
    void changed();
    void currentStepChanged(int step, bool forward);
    // The try-it-out page's editor should take the keyboard focus.
    void editorFocusRequested();

private:
    void setStep(int step, bool forward);
    void advanceOnceRested(int from);
    // How long the pointer must still rest before a page may move on by itself; 0 when it has.
    double pointerRestLeft() const;
    void enterStep(int step);
    void leaveStep(int step);
    void checkMicrophone();
    void checkAccess();
    void scheduleRecheck(int step);
    void startCountdown();
    void countdownTick();
    void scheduleTip();
    void celebrateInstall();
    // False when the packs could not be stored (the reason in packsError()).
    bool installSelectedPacks();
    QCoro::Task<> runImport(QString path);
    // The controller asked for its models page: in the wizard that is this step or the try-it step.
    void modelPageRequested();
    void chose(const TranscriptionModel& model);
    // The system speech engine among the available models, if it is there.
    const TranscriptionModel* systemSpeechModel() const;
    void saveShortcuts();
    void installerChanged();
    void dictationCompleted(const Notification& notification);
    void dictationStateChanged();
    // On the try-it step, gives the editor the focus when a dictation has just become possible there.
    void focusEditorOnceTestable();

    Services m_services;
    DefaultModelInstaller& m_installer;
    bool m_animates;
    int m_currentStep = welcome;
    bool m_navigateForward = true;
    bool m_started = false;
    bool m_pointerDown = false;
    std::optional<Clock::Instant> m_pointerMovedAt;

    OnboardingProbes::Microphone m_mic = OnboardingProbes::Microphone::noSoundServer;
    bool m_micChecked = false;
    bool m_canOpenSoundSettings = false;
    QList<OnboardingProbes::AccessIssue> m_access{OnboardingProbes::AccessIssue::accessibilityOff};
    bool m_accessChecked = false;
    QList<OnboardingProbes::AccessIssue> m_accessAskedFor;
    ScheduledCall m_recheck;

    bool m_floating = true;
    bool m_menuBar = true;
    bool m_notch = false;

    bool m_retrying = false;
    bool m_downloadCancelled = false;
    ScheduledCall m_retryShown;
    std::optional<QDateTime> m_lastRetry;
    bool m_chosenInstead = false;
    bool m_importing = false;
    QString m_importError;
    bool m_keyWithoutModel = false;

    int m_countdown = kCountdownFrom;
    ScheduledCall m_countdownCall;
    int m_tipIndex = 0;
    ScheduledCall m_tipCall;
    bool m_showConfetti = false;

    QSet<QString> m_selectedPacks;
    bool m_packsInstalled = false;
    QString m_packsError;

    std::array<QString, 3> m_shortcutTexts;
    bool m_shortcutsSaved = false;
    QString m_shortcutsError;

    QString m_tryItOutText;
    bool m_hasTestedHotkey = false;
    struct NoWordsTry {
        QUuid entry;
        std::optional<QString> audioFileURL;
    };
    std::optional<NoWordsTry> m_tryItOutNoWords;
    // Whether a dictation could land in the try-it editor when the wizard last looked.
    bool m_editorTestable = false;
};
