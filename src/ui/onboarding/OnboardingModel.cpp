#include "ui/onboarding/OnboardingModel.h"

#include "audio/RecordingSounds.h"
#include "audio/ToastPresenter.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/RecordingState.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "hotkeys/CustomShortcut.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/store/ModelContext.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/TranscriptionModel.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "ui/common/ShortcutRecorder.h"
#include "ui/dictionary/RuleFields.h"
#include "ui/onboarding/DefaultModelInstaller.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

QUELVOX_LOGGING_CATEGORY(lcOnboarding, "Onboarding")

namespace {
// The recording key pressed without a usable model on a step before the last: the wizard's own word for it.
const QString kMissingModelToast = QStringLiteral("No speech model yet \u2014 the Download AI Model step sets one up");
constexpr double kMissingModelToastSeconds = 5.0;
}  // namespace

OnboardingModel::OnboardingModel(const Services& services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_installer(DefaultModelInstaller::of(services.transcriptionState)),
      // Asked once per wizard: the desktop's answer may take a helper program to find.
      m_animates(services.probes.animationsEnabled()) {
    connect(&m_installer, &DefaultModelInstaller::changed, this, &OnboardingModel::installerChanged);
    connect(&m_installer, &DefaultModelInstaller::installed, this, &OnboardingModel::celebrateInstall);
    // Queued: the pages redraw first, and the try-it step's editor is shown before it is given the focus.
    connect(this, &OnboardingModel::changed, this, &OnboardingModel::focusEditorOnceTestable, Qt::QueuedConnection);
    if (m_services.hotkeys != nullptr) {
        connect(m_services.hotkeys, &HotkeyManager::selectedHotkey1Changed, this, &OnboardingModel::changed);
        connect(&m_services.hotkeys->shortcuts(), &GlobalShortcuts::shortcutChanged, this, [this](const QString& name) {
            if (name == ShortcutNames::toggleMiniRecorder) {
                Q_EMIT changed();
            }
        });
    }
    // What the desktop bound for the key, and whether a quick tap starts a dictation, show on the key and
    // try-it steps.
    connect(&DesktopRoutes::shared(), &DesktopRoutes::keyRouteChanged, this, &OnboardingModel::changed);
    connect(&m_services.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKeys::quickTapStartsHandsFree) {
            Q_EMIT changed();
        }
    });
    // Whether a dictation could run shows on the model and try-it steps, whoever changes it.
    TranscriptionState& state = m_services.transcriptionState;
    connect(&state, &TranscriptionState::currentTranscriptionModelChanged, this, &OnboardingModel::changed);
    connect(&state, &TranscriptionState::availableModelsChanged, this, &OnboardingModel::changed);
    // A dictation on the try-it step that came to no words leaves the editor empty: the step says why.
    NotificationCenter::defaultCenter().addObserver(
        AppNotifications::transcriptionCompleted, this,
        [this](const Notification& notification) { dictationCompleted(notification); });
    connect(&state, &TranscriptionState::recordingStateChanged, this, &OnboardingModel::dictationStateChanged);
    connect(&RecordingSounds::shared(), &RecordingSounds::soundChanged, this, [this](const QUuid& id) {
        if (m_tryItOutNoWords && m_tryItOutNoWords->entry == id) {
            Q_EMIT changed();
        }
    });
    // The controller sends a recording key without a usable model to the models page, which the window
    // does not show while the wizard is its content: the wizard answers in its stead.
    NotificationCenter::defaultCenter().addObserver(
        AppNotifications::navigateToDestination, this, [this](const Notification& notification) {
            if (AppNotifications::destination(notification)
                    .value_or(QString())
                    .contains(QLatin1String("model"), Qt::CaseInsensitive)) {
                modelPageRequested();
            }
        });
}

void OnboardingModel::dictationCompleted(const Notification& notification) {
    const auto* entry = qobject_cast<const Transcription*>(notification.object.value<QObject*>());
    if (entry == nullptr || m_currentStep != tryItOut || m_hasTestedHotkey ||
        !hasNoWords(entry->transcriptionStatus(), entry->text())) {
        return;
    }
    qCInfo(lcOnboarding) << "a dictation on the try-it step came to no words";
    m_tryItOutNoWords = NoWordsTry{entry->id(), entry->audioFileURL()};
    Q_EMIT changed();
}

RecordingSound OnboardingModel::tryItOutSound() const {
    if (!m_tryItOutNoWords) {
        return RecordingSound::unknown;
    }
    return RecordingSounds::shared().soundOf(m_tryItOutNoWords->entry, m_tryItOutNoWords->audioFileURL);
}

void OnboardingModel::dictationStateChanged() {
    // A new try starts afresh: the note was about the one before.
    if (m_tryItOutNoWords && m_services.transcriptionState.recordingState() == RecordingState::recording) {
        m_tryItOutNoWords.reset();
        Q_EMIT changed();
    }
}

OnboardingModel::~OnboardingModel() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

void OnboardingModel::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    enterStep(m_currentStep);
    if (m_installer.isDownloading() || m_installer.isComplete() || m_installer.adoptModelOnDisk()) {
        return;
    }
    m_services.clock.schedule(Clock::seconds(kDownloadStartSeconds), this, [this] {
        if (!m_installer.isDownloading() && !m_installer.isComplete()) {
            m_installer.start();
        }
    });
}

OnboardingModel::StepHue OnboardingModel::stepHue() const {
    switch (m_currentStep) {
    case microphone:
    case accessibility:
    case model:
        return StepHue::blue;
    case packs:
        return StepHue::orange;
    case shortcuts:
        return StepHue::green;
    default:
        return StepHue::accent;
    }
}

bool OnboardingModel::canContinue() const {
    // The accessibility step holds no one: what it asks for is switched on, or asked for, at the first
    // dictation as well, and the clipboard stands in for what it cannot switch on.
    switch (m_currentStep) {
    case recordingKey:
        return !needsCustomShortcut();
    case indicators:
        return m_floating || m_menuBar || m_notch;
    default:
        return true;
    }
}

bool OnboardingModel::needsCustomShortcut() const {
    HotkeyManager* hotkeys = m_services.hotkeys;
    // A custom key with no shortcut recorded would leave the user with nothing that starts a dictation.
    return hotkeys != nullptr && CustomShortcut::isUnrecorded(hotkeys->selectedHotkey1(), hotkeys->shortcuts(),
                                                              ShortcutNames::toggleMiniRecorder);
}

void OnboardingModel::goForward() {
    if (!canContinue() || m_currentStep >= kTotalSteps - 1) {
        return;
    }
    if (m_currentStep == packs && !installSelectedPacks()) {
        return;  // the step says why; Continue tries again
    }
    setStep(m_currentStep + 1, true);
}

void OnboardingModel::goBack() {
    if (m_currentStep <= 0) {
        return;
    }
    setStep(m_currentStep - 1, false);
}

void OnboardingModel::autoAdvance(int from, double seconds) {
    m_services.clock.schedule(Clock::seconds(seconds), this, [this, from] { advanceOnceRested(from); });
}

void OnboardingModel::advanceOnceRested(int from) {
    if (m_currentStep != from) {
        return;
    }
    if (const double left = pointerRestLeft(); left > 0) {
        m_services.clock.schedule(Clock::seconds(left), this, [this, from] { advanceOnceRested(from); });
        return;
    }
    setStep(from + 1, true);
}

void OnboardingModel::pointerPressed() {
    m_pointerDown = true;
    m_pointerMovedAt = m_services.clock.monotonicNow();
}

void OnboardingModel::pointerReleased() {
    if (m_pointerDown) {
        m_pointerDown = false;
        m_pointerMovedAt = m_services.clock.monotonicNow();
    }
}

double OnboardingModel::pointerRestLeft() const {
    if (m_pointerDown) {
        return kPointerRestSeconds;  // looked at again then
    }
    if (!m_pointerMovedAt) {
        return 0;
    }
    const double since = std::chrono::duration<double>(m_services.clock.monotonicNow() - *m_pointerMovedAt).count();
    return std::max(0.0, kPointerRestSeconds - since);
}

void OnboardingModel::finish() {
    qCInfo(lcOnboarding) << "first run finished on step" << m_currentStep;
    m_services.defaults.setBool(SettingsKeys::hasCompletedOnboarding, true);
}

bool OnboardingModel::isFinished() const {
    return m_services.defaults.boolValue(SettingsKeys::hasCompletedOnboarding, false);
}

void OnboardingModel::setStep(int step, bool forward) {
    const int previous = m_currentStep;
    leaveStep(previous);
    m_navigateForward = forward;
    m_currentStep = step;
    enterStep(step);
    Q_EMIT currentStepChanged(step, forward);
    Q_EMIT changed();
}

void OnboardingModel::enterStep(int step) {
    switch (step) {
    case microphone:
    case tryItOut:
        // The try-it step looks again too: a microphone that went missing since (or came) shows there.
        m_canOpenSoundSettings = m_services.probes.canOpenSoundSettings();
        checkMicrophone();
        if (!micGranted()) {
            scheduleRecheck(step);
        }
        if (step == microphone) {
            break;
        }
        // Arriving, the editor takes the focus after a moment; from here on it takes it at once whenever
        // a dictation becomes possible (a microphone plugged in, a model chosen or downloaded).
        m_editorTestable = canTryDictation();
        m_services.clock.schedule(Clock::seconds(kEditorFocusSeconds), this, [this] {
            // Without a model or a microphone nothing can be dictated into the editor: the keys stay with
            // the ways to fix it.
            if (m_currentStep == tryItOut && canTryDictation()) {
                Q_EMIT editorFocusRequested();
            }
        });
        break;
    case accessibility:
        checkAccess();
        if (!accessGranted()) {
            scheduleRecheck(accessibility);
        }
        break;
    case indicators: {
        const TranscriptionState& state = m_services.transcriptionState;
        m_floating = state.isFloatingRecorderEnabled();
        m_menuBar = state.isMenuBarRecorderEnabled();
        m_notch = state.isNotchRecorderEnabled();
        break;
    }
    case model:
        scheduleTip();
        if (m_installer.isComplete()) {
            if (m_navigateForward) {
                autoAdvance(model, kReadyAdvanceSeconds);
            }
        } else if (!m_installer.isDownloading()) {
            startCountdown();
        }
        break;
    default:
        break;
    }
}

void OnboardingModel::leaveStep(int step) {
    switch (step) {
    case microphone:
    case accessibility:
    case tryItOut:
        m_recheck.cancel();
        break;
    case model:
        m_tipCall.cancel();
        m_countdownCall.cancel();
        break;
    case shortcuts:
        saveShortcuts();
        break;
    default:
        break;
    }
}

void OnboardingModel::scheduleRecheck(int step) {
    m_recheck.cancel();
    m_recheck = m_services.clock.schedule(Clock::seconds(kRecheckSeconds), this, [this, step] {
        if (m_currentStep != step) {
            return;
        }
        if (step == microphone || step == tryItOut) {
            checkMicrophone();
            if (!micGranted()) {
                scheduleRecheck(step);
            }
        } else {
            checkAccess();
            // Nothing the user can do from here changes what is left: no need to keep asking.
            if (std::any_of(m_access.cbegin(), m_access.cend(), &OnboardingProbes::isFixable)) {
                scheduleRecheck(step);
            }
        }
    });
}

void OnboardingModel::checkMicrophone() {
    const bool wasGranted = micGranted() && m_micChecked;
    m_mic = m_services.probes.microphone();
    m_micChecked = true;
    if (!wasGranted && micGranted() && m_currentStep == microphone) {
        autoAdvance(microphone, kAutoAdvanceSeconds);
    }
    Q_EMIT changed();
}

void OnboardingModel::openSoundSettings() {
    m_services.probes.openSoundSettings();
}

void OnboardingModel::checkAccess() {
    const bool wasGranted = accessGranted() && m_accessChecked;
    m_access = m_services.probes.accessIssues();
    m_accessChecked = true;
    if (!wasGranted && accessGranted() && m_currentStep == accessibility) {
        autoAdvance(accessibility, kAutoAdvanceSeconds);
    }
    Q_EMIT changed();
}

void OnboardingModel::turnOnAccessibility() {
    qCInfo(lcOnboarding) << "turning the accessibility service on";
    m_accessAskedFor.append(OnboardingProbes::AccessIssue::accessibilityOff);
    m_services.probes.turnOnAccessibility();
    checkAccess();
    if (!accessGranted() && m_currentStep == accessibility && !m_recheck.isPending()) {
        scheduleRecheck(accessibility);
    }
}

void OnboardingModel::requestTypingConsent() {
    qCInfo(lcOnboarding) << "asking the desktop to allow typing";
    m_accessAskedFor.append(OnboardingProbes::AccessIssue::typingNeedsConsent);
    // The desktop's dialog may stay open for a while; its answer shows as soon as it comes.
    m_services.probes.requestTypingConsent([self = QPointer<OnboardingModel>(this)] {
        if (self) {
            self->checkAccess();
        }
    });
    checkAccess();
    if (!accessGranted() && m_currentStep == accessibility && !m_recheck.isPending()) {
        scheduleRecheck(accessibility);
    }
}

void OnboardingModel::setFloatingEnabled(bool on) {
    m_floating = on;
    m_services.transcriptionState.setFloatingRecorderEnabled(on);
    Q_EMIT changed();
}

void OnboardingModel::setMenuBarEnabled(bool on) {
    m_menuBar = on;
    m_services.transcriptionState.setMenuBarRecorderEnabled(on);
    Q_EMIT changed();
}

void OnboardingModel::setNotchEnabled(bool on) {
    m_notch = on;
    m_services.transcriptionState.setNotchRecorderEnabled(on);
    Q_EMIT changed();
}

QString OnboardingModel::currentTip() const {
    return educationTips.at(static_cast<size_t>(m_tipIndex) % educationTips.size());
}

void OnboardingModel::startCountdown() {
    if (m_installer.isDownloading() || m_installer.isComplete() || m_installer.error()) {
        return;
    }
    m_downloadCancelled = false;
    m_countdown = kCountdownFrom;
    m_countdownCall.cancel();
    m_countdownCall =
        m_services.clock.schedule(Clock::seconds(kCountdownStepSeconds), this, [this] { countdownTick(); });
    Q_EMIT changed();
}

void OnboardingModel::countdownTick() {
    --m_countdown;
    if (m_countdown > 0) {
        m_countdownCall =
            m_services.clock.schedule(Clock::seconds(kCountdownStepSeconds), this, [this] { countdownTick(); });
        Q_EMIT changed();
        return;
    }
    m_installer.start();
    Q_EMIT changed();
}

void OnboardingModel::scheduleTip() {
    m_tipCall.cancel();
    m_tipCall = m_services.clock.schedule(Clock::seconds(kTipSeconds), this, [this] {
        ++m_tipIndex;
        Q_EMIT changed();
        scheduleTip();
    });
}

void OnboardingModel::installerChanged() {
    Q_EMIT changed();
}

void OnboardingModel::celebrateInstall() {
    if (m_currentStep != model) {
        return;
    }
    m_showConfetti = true;
    Q_EMIT changed();
    m_services.clock.schedule(Clock::seconds(kConfettiSeconds), this, [this] {
        m_showConfetti = false;
        Q_EMIT changed();
        autoAdvance(model, kAfterConfettiSeconds);
    });
}

void OnboardingModel::cancelDownload() {
    // Cancelled is not trying: the step falls back at once.
    m_retryShown.cancel();
    m_retrying = false;
    m_downloadCancelled = m_downloadCancelled || m_installer.isDownloading();
    m_installer.cancel();
    Q_EMIT changed();
}

void OnboardingModel::downloadAgain() {
    qCInfo(lcOnboarding) << "downloading the default model again after a cancel";
    m_downloadCancelled = false;
    m_countdownCall.cancel();
    m_installer.start();
    Q_EMIT changed();
}

void OnboardingModel::retryDownload() {
    qCInfo(lcOnboarding) << "retrying the default model's download";
    m_downloadCancelled = false;
    m_lastRetry = m_services.clock.wallNow();
    m_retrying = true;
    m_retryShown.cancel();
    m_retryShown = m_services.clock.schedule(Clock::seconds(kMinimumTrySeconds), this, [this] {
        m_retrying = false;
        Q_EMIT changed();
    });
    m_installer.start();
    Q_EMIT changed();
}

const TranscriptionModel* OnboardingModel::systemSpeechModel() const {
    const QList<TranscriptionModel>& models = m_services.transcriptionState.allAvailableModels();
    const auto found = std::find_if(models.cbegin(), models.cend(), [](const TranscriptionModel& candidate) {
        return candidate.provider() == ModelProvider::nativeApple;
    });
    return found != models.cend() ? &*found : nullptr;
}

bool OnboardingModel::canUseSystemSpeech() const {
    return systemSpeechModel() != nullptr && !SpeechAnalyzer::shared().installedLocales().isEmpty();
}

void OnboardingModel::useSystemSpeech() {
    if (const TranscriptionModel* engine = systemSpeechModel()) {
        chose(*engine);
    }
}

void OnboardingModel::importModel(const QString& path) {
    if (m_importing || path.isEmpty()) {
        return;
    }
    runImport(path);
}

QCoro::Task<> OnboardingModel::runImport(QString path) {
    QPointer<OnboardingModel> self(this);
    m_importing = true;
    m_importError.clear();
    Q_EMIT changed();
    QCoro::Task<TranscriptionState::ImportOutcome> copying = m_services.transcriptionState.importLocalModel(path);
    const TranscriptionState::ImportOutcome outcome = co_await copying;
    if (!self) {
        co_return;
    }
    m_importing = false;
    if (outcome.modelName) {
        for (const TranscriptionModel& candidate : m_services.transcriptionState.allAvailableModels()) {
            if (candidate.name() == *outcome.modelName) {
                chose(candidate);
                co_return;
            }
        }
    }
    // Shown in red under the button that started it (showsInPlace): no toast repeats it over the step.
    m_importError = outcome.failure;
    Q_EMIT changed();
}

void OnboardingModel::chose(const TranscriptionModel& chosen) {
    qCInfo(lcOnboarding).noquote() << "chosen in place of the download:" << chosen.name();
    TranscriptionState& state = m_services.transcriptionState;
    if (chosen.provider() == ModelProvider::local) {
        state.performanceGuard().rearm();
    }
    m_chosenInstead = true;
    state.setDefaultTranscriptionModel(chosen);
    if (m_currentStep == model) {
        autoAdvance(model, kReadyAdvanceSeconds);
    }
    Q_EMIT changed();
}

void OnboardingModel::focusEditorOnceTestable() {
    const bool testable = m_currentStep == tryItOut && canTryDictation();
    if (testable && !m_editorTestable) {
        Q_EMIT editorFocusRequested();  // the next dictation goes where the first was meant to
    }
    m_editorTestable = testable;
}

bool OnboardingModel::showsInPlace(const NoteSubject& subject) const {
    switch (subject.topic) {
    case NoteSubject::Topic::missingModel:
        return m_currentStep == model || m_currentStep == tryItOut;
    case NoteSubject::Topic::modelImport:
        // Under the button that started it, on the model step or the try-it step's choices.
        return !m_importError.isEmpty() &&
               (m_currentStep == model || (m_currentStep == tryItOut && showsMissingModel()));
    case NoteSubject::Topic::modelFile: {
        // The first run's own download: the model step says why until a model is ready there; the other
        // steps say it (the corner, the try-it notice) until any model can run.
        const auto recommended = DefaultModelInstaller::recommendedModel();
        if (!recommended || recommended->name != subject.model || !m_installer.error()) {
            return false;
        }
        if (m_currentStep == welcome) {
            return false;  // the corner keeps the failure for the next step: meanwhile a toast tells it
        }
        return m_currentStep == model ? !modelReady() : !hasUsableModel();
    }
    case NoteSubject::Topic::none:
    case NoteSubject::Topic::feedback:
        break;
    }
    return false;
}

bool OnboardingModel::hasUsableModel() const {
    return m_services.transcriptionState.hasUsableModel();
}

bool OnboardingModel::showsMissingModel() const {
    if (hasUsableModel()) {
        return false;
    }
    return m_keyWithoutModel || (m_currentStep == tryItOut && !m_installer.isDownloading());
}

bool OnboardingModel::canTryDictation() const {
    return hasUsableModel() && micGranted();
}

bool OnboardingModel::modelStepLeads() const {
    if (m_currentStep != model || modelReady() || m_installer.isDownloading() || m_retrying) {
        return false;
    }
    return m_installer.error().has_value() || m_downloadCancelled;
}

bool OnboardingModel::modelReady() const {
    return m_installer.isComplete() || hasChosenModel();
}

bool OnboardingModel::hasChosenModel() const {
    return m_chosenInstead && hasUsableModel();
}

QString OnboardingModel::readyModelName() const {
    if (m_installer.isComplete()) {
        if (const auto recommended = DefaultModelInstaller::recommendedModel()) {
            return recommended->displayName;
        }
    }
    if (hasChosenModel()) {
        return m_services.transcriptionState.currentTranscriptionModel()->displayName();
    }
    return {};
}

void OnboardingModel::modelPageRequested() {
    if (hasUsableModel()) {
        return;
    }
    qCInfo(lcOnboarding) << "the recording key found no model to use, on step" << m_currentStep;
    m_keyWithoutModel = true;
    // The model step shows its own state, the try-it step its notice (showsInPlace); elsewhere the wizard
    // says it aloud, in place of the controller's note, which points to a page the wizard does not have.
    if (m_currentStep != model && m_currentStep != tryItOut) {
        ToastPresenter::shared().show(kMissingModelToast, NotificationType::warning, kMissingModelToastSeconds);
    }
    Q_EMIT changed();
}

void OnboardingModel::skipModel() {
    m_countdownCall.cancel();
    if (m_currentStep == model) {
        setStep(model + 1, true);
    }
}

void OnboardingModel::showModelChoices() {
    if (m_currentStep > model) {
        setStep(model, false);
    }
}

void OnboardingModel::togglePack(const QString& id) {
    if (!m_selectedPacks.remove(id)) {
        m_selectedPacks.insert(id);
    }
    Q_EMIT changed();
}

bool OnboardingModel::installSelectedPacks() {
    if (m_selectedPacks.isEmpty() || m_packsInstalled) {
        m_packsError.clear();
        return true;
    }
    const auto added = DictionaryPackService::installPacks(m_selectedPacks, m_services.modelContext);
    if (!added) {
        qCWarning(lcOnboarding) << "the chosen packs could not be installed:" << added.error().description;
        m_packsError = QStringLiteral("Packs not installed: ") + added.error().description;
        Q_EMIT changed();
        return false;
    }
    qCInfo(lcOnboarding) << "packs installed, rules added:" << added.value();
    m_packsInstalled = added.value() > 0;
    m_packsError.clear();
    return true;
}

void OnboardingModel::setShortcutText(int index, const QString& text) {
    QString& stored = m_shortcutTexts.at(static_cast<size_t>(index));
    if (stored == text) {
        return;
    }
    stored = text;
    Q_EMIT changed();
}

void OnboardingModel::saveShortcuts() {
    ModelContext& context = m_services.modelContext;
    auto fetched = context.fetch<WordReplacement>(
        {.predicate = Predicate::equal(QStringLiteral("sourceRaw"),
                                       WordReplacement::sourceText(WordReplacement::Source::shortcut))});
    if (!fetched) {
        m_shortcutsSaved = false;
        m_shortcutsError = QStringLiteral("Shortcuts not saved: ") + fetched.error().description;
        Q_EMIT changed();
        return;
    }
    // One rule per trigger: leaving the page again updates the rule instead of adding a second one.
    RuleChanges changes(context);
    for (size_t i = 0; i < shortcutTriggers.size(); ++i) {
        const QString& trigger = shortcutTriggers.at(i);
        const QString text = TextCharacters::trimmedWhiteSpace(m_shortcutTexts.at(i));
        // The same check as every other writer of rules: a blank text is no shortcut, an overlong one
        // would make every dictation that says the trigger that long.
        const RuleFields::Problem problem = RuleFields::check(trigger, text);
        if (problem == RuleFields::Problem::noReplacement) {
            continue;
        }
        if (problem != RuleFields::Problem::none) {
            m_shortcutsSaved = false;
            m_shortcutsError = QStringLiteral("Shortcuts not saved: ") + RuleFields::describe(problem);
            Q_EMIT changed();
            return;
        }
        const auto existing = std::find_if(fetched.value().cbegin(), fetched.value().cend(),
                                           [&](WordReplacement* rule) { return rule->originalText() == trigger; });
        if (existing == fetched.value().cend()) {
            changes.insert(std::make_unique<WordReplacement>(trigger, text, WordReplacement::Source::shortcut));
        } else if ((*existing)->replacementText() != text) {
            changes.setTexts(*existing, trigger, text);
        }
    }
    if (changes.isEmpty()) {
        return;
    }
    if (const auto saved = changes.save(); !saved) {
        qCWarning(lcOnboarding) << "voice shortcuts not saved:" << saved.error().description;
        m_shortcutsSaved = false;
        m_shortcutsError = QStringLiteral("Shortcuts not saved: ") + saved.error().description;
    } else {
        m_shortcutsSaved = true;
        m_shortcutsError.clear();
    }
    Q_EMIT changed();
}

void OnboardingModel::setTryItOutText(const QString& text) {
    if (text == m_tryItOutText) {
        return;
    }
    m_tryItOutText = text;
    if (!m_hasTestedHotkey && !TextCharacters::trimmedWhiteSpace(text).isEmpty()) {
        m_hasTestedHotkey = true;
        m_tryItOutNoWords.reset();
        qCInfo(lcOnboarding) << "the try-it editor received its first words:" << text.size() << "characters";
    }
    Q_EMIT changed();
}

QString OnboardingModel::shortcutDisplayName() const {
    if (m_services.hotkeys == nullptr) {
        return HotkeyOptions::displayName(HotkeyOption::rightControl);
    }
    const HotkeyOption option = m_services.hotkeys->selectedHotkey1();
    if (option != HotkeyOption::custom && option != HotkeyOption::none) {
        return HotkeyOptions::displayName(option);
    }
    if (const auto shortcut = m_services.hotkeys->shortcuts().shortcut(ShortcutNames::toggleMiniRecorder)) {
        return ShortcutRecorder::displayText(*shortcut);
    }
    return HotkeyOptions::displayName(option);
}

RecordingKeyUse OnboardingModel::keyUse() const {
    const HotkeyOption option =
        m_services.hotkeys != nullptr ? m_services.hotkeys->selectedHotkey1() : HotkeyOption::rightControl;
    const bool quickTap = m_services.defaults.boolValue(
        SettingsKeys::quickTapStartsHandsFree, SettingsKeys::boolDefault(SettingsKeys::quickTapStartsHandsFree));
    return RecordingKeyUse::of(DesktopRoutes::shared().keyRoute(), DesktopSession::currentDesktop(), option,
                               shortcutDisplayName(), quickTap);
}
