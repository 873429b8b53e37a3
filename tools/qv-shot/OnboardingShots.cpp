#include "OnboardingShots.h"

#include <QComboBox>
#include "DemoEntries.h"
#include "ShotEnvironment.h"
#include "ShotStalledDownload.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/OnboardingProbes.h"
#include "core/Transcription.h"
#include "hotkeys/HotkeyOption.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/store/ModelContext.h"
#include "recognition/TranscriptionModel.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/RecordingKeyStep.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace {

// A desktop as the picture needs it; its buttons change nothing.
class ShotDesktop final : public OnboardingProbes {
public:
    explicit ShotDesktop(OnboardingShots::Desktop desktop) : m_desktop(desktop) {}

    Microphone microphone() override {
        switch (m_desktop) {
        case OnboardingShots::Desktop::noMicrophone:
            return Microphone::noMicrophone;
        case OnboardingShots::Desktop::noSoundServer:
            return Microphone::noSoundServer;
        default:
            return Microphone::granted;
        }
    }
    bool canOpenSoundSettings() override { return true; }
    void openSoundSettings() override {}
    QList<AccessIssue> accessIssues() override {
        switch (m_desktop) {
        case OnboardingShots::Desktop::accessibilityOff:
            return {AccessIssue::accessibilityOff};
        case OnboardingShots::Desktop::cannotReach:
            return {AccessIssue::noXTest, AccessIssue::noAccessibilityBus};
        case OnboardingShots::Desktop::typingConsent:
            return {AccessIssue::typingNeedsConsent};
        case OnboardingShots::Desktop::clipboardOnly:
            return {AccessIssue::noTypingRoute};
        default:
            return {};
        }
    }
    void turnOnAccessibility() override {}
    void requestTypingConsent(std::function<void()> /*answered*/) override {}
    bool animationsEnabled() override { return true; }

private:
    OnboardingShots::Desktop m_desktop;
};

}  // namespace

namespace OnboardingShots {

QWidget* wizard(ShotEnvironment& env, int step, Desktop desktop, ModelState model) {
    if (model == ModelState::usual) {
        model = step < OnboardingModel::model ? ModelState::downloading : ModelState::onDisk;
    }
    TranscriptionState& state = env.transcriptionState();
    if (model == ModelState::onDisk) {
        const auto recommended = DefaultModelInstaller::recommendedModel();
        QFile file(QDir(state.modelsDirectory()).filePath(recommended->name + QStringLiteral(".bin")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("a model");
        }
        file.close();
        state.loadAvailableModels();
        // As the download that brought it left it: the current model.
        state.setDefaultTranscriptionModel(*recommended);
    }
    if (model == ModelState::failed) {
        // Port 9 on the loopback answers nothing: the download fails at once, without the network.
        env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                 QStringLiteral("http://127.0.0.1:9/"));
    }
    if (model == ModelState::downloading || model == ModelState::cancelled) {
        static ShotStalledDownload* server = new ShotStalledDownload(0.42);
        env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey), server->baseUrl().toString());
    }
    // Kept for the life of the process, as the pictures are.
    static std::vector<std::unique_ptr<ShotDesktop>> desktops;
    desktops.push_back(std::make_unique<ShotDesktop>(desktop));
    auto* view = new OnboardingView(env.view(), desktops.back().get());
    OnboardingModel& wizard = view->model();
    // Under way before the wizard's start, which then starts no second one.
    if (model == ModelState::failed || model == ModelState::downloading || model == ModelState::cancelled) {
        wizard.installer().start();
    }
    wizard.start();
    while (wizard.currentStep() < step) {
        const int before = wizard.currentStep();
        wizard.goForward();
        if (wizard.currentStep() == before) {
            break;  // a closed gate: the picture shows it
        }
    }
    if (model == ModelState::cancelled) {
        wizard.cancelDownload();
    }
    if (wizard.currentStep() == OnboardingModel::microphone && wizard.micGranted()) {
        // A granted microphone moves on by itself 1.5 s later; the picture holds the page as a pressed
        // pointer does, so that it is not caught sliding away.
        wizard.pointerPressed();
    }
    return view;
}

QWidget* keyStepOnWayland(ShotEnvironment& env, KeyRoute keyRoute) {
    InputRoute route = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    switch (keyRoute) {
    case KeyRoute::desktopShortcut:
        route.triggers = {{QStringLiteral("dictate"), QStringLiteral("Right Ctrl")}};
        break;
    case KeyRoute::plasmaCombination:
        route.triggers = {{QStringLiteral("dictate"), QStringLiteral("Ctrl+Alt+D")}};
        route.note = QStringLiteral("Plasma cannot bind a modifier key alone: Quelvox asked it for Ctrl+Alt+D.");
        break;
    case KeyRoute::swayCommands:
        route = InputRoute::command();
        break;
    case KeyRoute::plasmaUnbound:
        route = InputRoute::command();
        route.note = QStringLiteral("Plasma did not bind Quelvox’s dictation shortcut.");
        break;
    case KeyRoute::gnomeCommands:
        route = InputRoute::command();
        break;
    }
    DesktopRoutes::shared().setKeyRoute(route);
    qputenv("XDG_CURRENT_DESKTOP", keyRoute == KeyRoute::swayCommands    ? "sway"
                                   : keyRoute == KeyRoute::gnomeCommands ? "GNOME"
                                                                         : "KDE");
    return wizard(env, 3);
}

QWidget* tryItWithoutModel(ShotEnvironment& env) {
    QWidget* view = wizard(env, 8, Desktop::granted, ModelState::failed);
    // What the controller sends when the recording key finds no model to run.
    NotificationCenter::defaultCenter().post(AppNotifications::makeNavigateToDestination(QStringLiteral("AI Models")));
    return view;
}

QWidget* tryItWithoutWords(ShotEnvironment& env, bool speechInRecording) {
    QWidget* view = wizard(env, 8);
    ModelContext& context = env.view().modelContext;
    const QString recordings = env.transcriptionState().recordingsDirectory();
    if (speechInRecording) {
        DemoEntries::noWords(context, env.clock().wallNow(), recordings);
    } else {
        DemoEntries::nothingHeard(context, env.clock().wallNow(), recordings);
    }
    // Announced as the controller announces a finished dictation.
    if (const auto newest = Transcription::newest(context); newest && newest.value() != nullptr) {
        NotificationCenter::defaultCenter().post(AppNotifications::transcriptionCompleted,
                                                 QVariant::fromValue(static_cast<QObject*>(newest.value())));
    }
    return view;
}

QWidget* customKeyChosen(ShotEnvironment& env) {
    auto* view = static_cast<OnboardingView*>(wizard(env, OnboardingModel::recordingKey));
    // Chosen from the menu, as a user does: the recorder then listens for the shortcut.
    if (auto* keyStep = qobject_cast<RecordingKeyStep*>(view->page())) {
        QComboBox* picker = keyStep->picker();
        const int custom = picker->findData(HotkeyOptions::rawValue(HotkeyOption::custom));
        picker->setCurrentIndex(custom);
        Q_EMIT picker->activated(custom);
    }
    return view;
}

QWidget* packsChosen(ShotEnvironment& env) {
    auto* view = static_cast<OnboardingView*>(wizard(env, OnboardingModel::packs));
    view->model().togglePack(QStringLiteral("medical"));
    view->model().togglePack(QStringLiteral("software"));
    return view;
}

bool arrived(QWidget* wizard) {
    const OnboardingView* view = static_cast<OnboardingView*>(wizard);
    const DefaultModelInstaller& installer = view->model().installer();
    // The stalled download's share has arrived (ShotStalledDownload gives 42 %).
    return !view->isArriving() && (!installer.isDownloading() || installer.progress() >= 0.4);
}

bool arrivedAfterFailure(QWidget* wizard) {
    return arrived(wizard) && static_cast<OnboardingView*>(wizard)->model().installer().error().has_value();
}

}  // namespace OnboardingShots
