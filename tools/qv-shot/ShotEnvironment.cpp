#include "ShotEnvironment.h"

#include "DemoEntries.h"
#include "ShotAudio.h"
#include "app/QuelvoxApp.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/store/ModelStore.h"
#include "ui/main/MenuBarActions.h"
#include "ui/window/MenuBarManager.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

// Lets a picture show the controller in any state without running a dictation.
class ShotTranscriptionState final : public TranscriptionState {
public:
    using TranscriptionState::handleModelDownloadError;
    using TranscriptionState::setDownloadProgress;
    using TranscriptionState::setRecordingState;
    using TranscriptionState::TranscriptionState;
};

namespace {

QTemporaryDir& temporaryFolder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qv-shot-XXXXXX"));
    return folder;
}

QString applicationFolder() {
    return temporaryFolder().filePath(QStringLiteral("data/com.quelvox.app"));
}

}  // namespace

void ShotEnvironment::prepareProcess(double scale) {
    QTemporaryDir& folder = temporaryFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
    // A server that does not exist: the recorder and the device list find no sound server, and no
    // daemon is started on our behalf.
    qputenv("PULSE_SERVER",
            folder.filePath(QStringLiteral("no-sound-server")).prepend(QStringLiteral("unix:")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", folder.filePath(QStringLiteral("runtime")).toUtf8());
    QDir().mkpath(folder.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The picture is the output. The app's own lines here are only about the sound server that is
    // deliberately missing, and the offscreen platform's about window features it lacks.
    qputenv("QT_LOGGING_RULES", "com.quelvox.app.*=false\nqt.qpa.*=false");
}

ShotEnvironment::ShotEnvironment(int entries) {
    QDir().mkpath(applicationFolder());
    auto opened = ModelStore::open(QDir(applicationFolder()).filePath(QStringLiteral("default.store")),
                                   QuelvoxApp::storeSchema());
    if (!opened) {
        qFatal("qv-shot: cannot open the demo store: %s", qPrintable(opened.error().description));
    }
    m_store = std::move(opened.value());

    // The standard parts, but our clock, our folder and no desktop wake-ups. Services holds references,
    // so it is built anew rather than changed.
    const TranscriptionState::Services services = TranscriptionState::Services::standard(DictationPeers::none());
    TranscriptionState::Services shotServices{
        .clock = m_clock,
        .defaults = services.defaults,
        .notifications = services.notifications,
        .notes = services.notes,
        .performanceGuard = services.performanceGuard,
        .peers = services.peers,
        .workspace = nullptr,
        .applicationFolder = applicationFolder(),
        .makeRecorder = services.makeRecorder,
        .makeRegistry = services.makeRegistry,
        .paragraphFormatter = services.paragraphFormatter,
    };
    m_transcriptionState = std::make_unique<ShotTranscriptionState>(m_store->mainContext(), shotServices);
    m_menuBarManager = std::make_unique<MenuBarManager>(UserDefaults::standard(), m_clock);
    m_menuBarManager->configure(m_store.get(), m_transcriptionState.get());
    m_globalInput = std::make_unique<GlobalInput>();
    m_shortcuts = std::make_unique<GlobalShortcuts>(UserDefaults::standard(), m_globalInput.get());
    m_hotkeyManager = std::make_unique<HotkeyManager>(
        *m_transcriptionState,
        HotkeyManager::Services{
            .clock = m_clock,
            .defaults = UserDefaults::standard(),
            .notifications = NotificationCenter::defaultCenter(),
            .notes = NotificationManager::shared(),
            .shortcuts = *m_shortcuts,
            .input = *m_globalInput,
            .pasteLastTranscription = [] {},
            .retryLastTranscription = [] {},
            .showMainWindow = [] { return false; },
            .readSelection = [](std::chrono::milliseconds) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            },
        });

    m_seeded = DemoEntries::seed(m_store->mainContext(), entries, m_clock.wallNow(),
                                 m_transcriptionState->recordingsDirectory());
}

ShotEnvironment::~ShotEnvironment() {
    // Before the shortcuts and the input it listens to.
    m_hotkeyManager.reset();
}

MenuBarActions& ShotEnvironment::menuBarActions() {
    if (!m_menuBarActions) {
        // The microphones of the Sound & Mic pictures, on a sound server in memory.
        const MenuBarActions::Services standard = MenuBarActions::Services::standard();
        m_menuBarActions = std::make_unique<MenuBarActions>(
            view(), MenuBarActions::Services{audio(true).devices, standard.sounds, standard.updates,
                                             standard.loginItem, standard.workspace});
    }
    return *m_menuBarActions;
}

ViewEnvironment ShotEnvironment::view() {
    return ViewEnvironment{
        .transcriptionState = *m_transcriptionState,
        .modelContext = m_store->mainContext(),
        .defaults = UserDefaults::standard(),
        .clock = m_clock,
        .hotkeyManager = m_hotkeyManager.get(),
        .menuBarManager = m_menuBarManager.get(),
    };
}

UserDefaults& ShotEnvironment::defaults() {
    return UserDefaults::standard();
}

TranscriptionState& ShotEnvironment::transcriptionState() {
    return *m_transcriptionState;
}

void ShotEnvironment::setRecordingState(RecordingState state) {
    m_transcriptionState->setRecordingState(state);
}

void ShotEnvironment::publishDownloadProgress(const QString& key, double value) {
    m_transcriptionState->setDownloadProgress(key, value);
}

void ShotEnvironment::failDownload(const LocalModel& model, ModelDownloadFailure failure) {
    m_transcriptionState->handleModelDownloadError(model, failure, QStringLiteral("as the picture needs it"));
}

AudioPaneServices& ShotEnvironment::audio(bool withMicrophones) {
    if (!m_audio) {
        m_audio = std::make_unique<ShotAudio>(UserDefaults::standard(), withMicrophones);
    }
    return m_audio->services();
}

QString ShotEnvironment::folder() const {
    return temporaryFolder().path();
}
