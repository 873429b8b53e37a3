#include "controller/TranscriptionState.h"

#include "audio/Recorder.h"
#include "controller/DictationPeers.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/RecorderPanel.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/ModelContext.h"
#include "recognition/ModelDownloader.h"
#include "recognition/NativeAppleTranscriptionService.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "recognition/VoiceActivityModel.h"
#include "recognition/WhisperTextFormatter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcTranscriptionState, "TranscriptionState")

namespace {

const QString kFloatingRecorderKey = QStringLiteral("FloatingRecorderEnabled");
const QString kNotchRecorderKey = QStringLiteral("NotchRecorderEnabled");
const QString kMenuBarRecorderKey = QStringLiteral("MenuBarRecorderEnabled");

// The badge: a 32-point red disc at the bottom right of a 128-point icon, "REC" in 9-point bold white.
constexpr int kBadgeCanvas = 128;
constexpr double kBadgeX = 92;
constexpr double kBadgeYFromBottom = 4;
constexpr double kBadgeSize = 32;
constexpr int kBadgeFontPoints = 9;
// Long enough to read a cause and the path of a folder, as the note of a failed start.
constexpr double kFolderNoteSeconds = 8.0;

}  // namespace

TranscriptionState::Services TranscriptionState::Services::standard(DictationPeers& peers) {
    return Services{
        .clock = Clock::system(),
        .defaults = UserDefaults::standard(),
        .notifications = NotificationCenter::defaultCenter(),
        .notes = NotificationManager::shared(),
        .performanceGuard = TranscriptionPerformanceGuard::shared(),
        .peers = peers,
        .workspace = &Workspace::shared(),
        .applicationFolder = defaultApplicationFolder(),
        .makeRecorder = [] { return std::make_unique<Recorder>(Recorder::Services::standard()); },
        .makeRegistry =
            [](TranscriptionState* state, const QString& modelsDirectory) {
                // The silence gate's model is a download of its own, kept in the application folder.
                LocalTranscriptionService::Options local;
                QStringList folders = BundleResources::application().folders();
                folders << VoiceActivityModel::folder(state->applicationFolder());
                local.context.resources = BundleResources(folders);
                return std::make_unique<TranscriptionServiceRegistry>(
                    state->modelFileLookup(), modelsDirectory,
                    [] { return std::make_unique<NativeAppleTranscriptionService>(); }, std::move(local));
            },
        .paragraphFormatter = [](const QString& text) { return WhisperTextFormatter::format(text); },
    };
}

TranscriptionState::TranscriptionState(ModelContext& modelContext, QObject* parent)
    : TranscriptionState(modelContext, Services::standard(DictationPeers::none()), parent) {}

TranscriptionState::TranscriptionState(ModelContext& modelContext, Services services, QObject* parent)
    : QObject(parent),
      m_modelContext(modelContext),
      m_clock(services.clock),
      m_defaults(services.defaults),
      m_notifications(services.notifications),
      m_notes(services.notes),
      m_performanceGuard(services.performanceGuard),
      m_systemSpeechInstalled(services.systemSpeechInstalled
                                  ? std::move(services.systemSpeechInstalled)
                                  : [] { return !SpeechAnalyzer::shared().installedLocales().isEmpty(); }),
      m_peers(services.peers),
      m_paragraphFormatter(services.paragraphFormatter),
      m_storeMode(services.storeMode),
      m_isFloatingRecorderEnabled(m_defaults.boolValue(kFloatingRecorderKey, true)),
      m_isNotchRecorderEnabled(m_defaults.boolValue(kNotchRecorderKey, false)),
      m_isMenuBarRecorderEnabled(m_defaults.boolValue(kMenuBarRecorderKey, true)),
      m_applicationFolder(services.applicationFolder),
      m_modelsDirectory(services.applicationFolder + QStringLiteral("/WhisperModels")),
      m_recordingsDirectory(services.applicationFolder + QStringLiteral("/Recordings")),
      m_journal(m_recordingsDirectory),
      m_recorder(services.makeRecorder()) {
    // The badge follows the state; equal values in a row change nothing (updateDockIcon compares).
    connect(this, &TranscriptionState::recordingStateChanged, this,
            [this] { updateDockIcon(m_recordingState == RecordingState::recording); });

    m_serviceRegistry = services.makeRegistry(this, m_modelsDirectory);
    m_modelDownloader = std::make_unique<ModelDownloader>(m_clock);

    connect(&m_modelContext, &ModelContext::didSave, this, &TranscriptionState::releaseStoredRecordings);
    connect(&m_modelContext, &ModelContext::didSave, this, &TranscriptionState::convertRecordingsNowStored);
    m_notifications.addObserver(AppNotifications::toggleMiniRecorder, this,
                                [this](const Notification&) { handleToggleMiniRecorder(); });
    m_notifications.addObserver(AppNotifications::dismissMiniRecorder, this,
                                [this](const Notification&) { handleDismissMiniRecorder(); });
    if (services.workspace) {
        connect(services.workspace, &Workspace::didWake, this, &TranscriptionState::handleSystemWake);
    }

    createDirectoryIfNeeded(m_modelsDirectory);
    // Said at start, not only at the first press of the key: the user may mend the folder meanwhile.
    if (const std::optional<QString> problem = createDirectoryIfNeeded(m_recordingsDirectory)) {
        m_notes.showNotification(recordingsFolderText(m_recordingsDirectory, *problem), NotificationType::error,
                                 kFolderNoteSeconds);
    }

    loadAvailableModels();
    refreshAllAvailableModels();
    loadCurrentTranscriptionModel();

    // The chosen recogniser is loaded now, in the background, and kept: the first dictation after a start
    // is as quick as the next instead of waiting for the load.
    prepareCurrentModelInBackground();
}

TranscriptionState::~TranscriptionState() = default;

std::optional<QString> TranscriptionState::createDirectoryIfNeeded(const QString& folder) {
    QDir().mkpath(folder);
    const std::optional<QString> problem = folderProblem(folder);
    if (problem) {
        qCCritical(lcTranscriptionState).noquote().nospace()
            << "Error creating directory " << folder << ": the folder " << *problem;
    }
    return problem;
}

std::optional<QString> TranscriptionState::folderProblem(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    int error = 0;
    if (::stat(path.constData(), &info) != 0) {
        error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return QStringLiteral("is a link to something that is not there");
        }
    } else if (S_ISREG(info.st_mode)) {
        return QStringLiteral("is a file");
    } else if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("is not a folder");
    } else if (::faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) != 0) {
        error = errno;  // nothing in it can be reached
    } else if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) {
        return errno == EROFS ? QStringLiteral("is on a disk that is read-only")
                              : QStringLiteral("cannot be written to");
    }
    switch (error) {
    case 0:
        return std::nullopt;
    case ENOENT:
        return QStringLiteral("is missing and cannot be made");
    case ENOTDIR:
        return QStringLiteral("lies inside something that is not a folder");
    case EACCES:  // the folder, or one on the way to it, refuses the lookup
    case EPERM:
        return QStringLiteral("cannot be read");
    case ELOOP:
        return QStringLiteral("lies behind links that lead round in a loop");
    default: {
        const QString words = QString::fromLocal8Bit(std::strerror(error));
        return QStringLiteral("cannot be used (%1)")
            .arg(words.isEmpty() ? words : words.front().toLower() + words.mid(1));
    }
    }
}

QString TranscriptionState::recordingsFolderText(const QString& folder, const QString& problem) {
    return QStringLiteral("Quelvox cannot record: the Recordings folder (%1) %2.")
        .arg(QDir::toNativeSeparators(folder), problem);
}

void TranscriptionState::prepareCurrentModelInBackground() {
    if (!m_currentTranscriptionModel || !m_serviceRegistry) {
        return;
    }
    // The registry loads on its own executor; the call only hands it the model. The registry lives as
    // long as the controller, which lives as long as the process.
    [](TranscriptionServiceRegistry* registry, TranscriptionModel model) -> QCoro::Task<> {
        auto preparation = registry->prepareForTranscription(model);
        co_await preparation;
    }(m_serviceRegistry.get(), *m_currentTranscriptionModel);
}

void TranscriptionState::handleSystemWake() {
    m_wokeSinceLastTranscription = true;
    m_clock.schedule(Clock::seconds(kWakeWarmUpDelaySeconds), this,
                     [this] { warmUpLocalModelInBackground(QString::fromLatin1(kSystemWakeReason)); });
}

// --- Published state.

void TranscriptionState::setRecordingState(RecordingState state) {
    if (m_recordingState == state) {
        return;
    }
    m_recordingState = state;
    Q_EMIT recordingStateChanged();
}

void TranscriptionState::setMiniRecorderVisible(bool visible) {
    if (m_isMiniRecorderVisible == visible) {
        return;
    }
    m_isMiniRecorderVisible = visible;
    Q_EMIT isMiniRecorderVisibleChanged();
}

void TranscriptionState::setShouldCancelRecording(bool cancel) {
    if (m_shouldCancelRecording == cancel) {
        return;
    }
    m_shouldCancelRecording = cancel;
    Q_EMIT shouldCancelRecordingChanged();
}

void TranscriptionState::setLoadingModel(bool loading) {
    if (m_isLoadingModel == loading) {
        return;
    }
    m_isLoadingModel = loading;
    Q_EMIT isLoadingModelChanged();
}

void TranscriptionState::setTranscribeStartDate(const QDateTime& date) {
    m_transcribeStartDate = date;
    Q_EMIT transcribeStartDateChanged();
}

void TranscriptionState::setFloatingRecorderEnabled(bool enabled) {
    m_isFloatingRecorderEnabled = enabled;
    m_defaults.setBool(kFloatingRecorderKey, enabled);
    Q_EMIT isFloatingRecorderEnabledChanged();
}

void TranscriptionState::setNotchRecorderEnabled(bool enabled) {
    m_isNotchRecorderEnabled = enabled;
    m_defaults.setBool(kNotchRecorderKey, enabled);
    Q_EMIT isNotchRecorderEnabledChanged();
}

void TranscriptionState::setMenuBarRecorderEnabled(bool enabled) {
    m_isMenuBarRecorderEnabled = enabled;
    m_defaults.setBool(kMenuBarRecorderKey, enabled);
    Q_EMIT isMenuBarRecorderEnabledChanged();
}

void TranscriptionState::clearActiveApp() {
    m_activeAppIcon = QIcon();
    m_activeAppName.reset();
    m_activeAppBundleID.reset();
    Q_EMIT activeAppChanged();
}

// --- Badge.

QImage TranscriptionState::badgedIcon(const QImage& base) {
    QImage canvas(kBadgeCanvas, kBadgeCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRectF(0, 0, kBadgeCanvas, kBadgeCanvas), base);
    // The drawing origin of the badge's geometry is the bottom-left corner; Qt's is the top left.
    const QRectF badge(kBadgeX, kBadgeCanvas - kBadgeYFromBottom - kBadgeSize, kBadgeSize, kBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(badge);
    QFont font;
    font.setBold(true);
    font.setPointSize(kBadgeFontPoints);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString label = QStringLiteral("REC");
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, label);
    const QPointF topLeft(badge.center().x() - size.width() / 2, badge.center().y() - size.height() / 2);
    painter.drawText(QRectF(topLeft, size), Qt::AlignCenter, label);
    painter.end();
    return canvas;
}

void TranscriptionState::updateDockIcon(bool isRecording) {
    if (isRecording == m_dockIconShowingRecording) {
        return;
    }
    m_dockIconShowingRecording = isRecording;
    if (!isRecording) {
        m_peers.setApplicationIconImage(QImage());
        return;
    }
    const QImage base = m_peers.applicationIcon();
    if (base.isNull()) {
        return;
    }
    m_peers.setApplicationIconImage(badgedIcon(base));
}

// --- Warm-up and the performance guard.

void TranscriptionState::warmUpLocalModelInBackground(const QString& reason) {
    if (!m_currentTranscriptionModel || m_currentTranscriptionModel->provider() != ModelProvider::local) {
        return;
    }
    if (!m_serviceRegistry) {
        return;
    }
    qCInfo(lcTranscriptionState).noquote() << QStringLiteral("Warm-up requested (%1)").arg(reason);
    [](TranscriptionServiceRegistry* registry, TranscriptionModel model) -> QCoro::Task<> {
        auto warmUp = registry->localTranscriptionService().warmUp(model);
        co_await warmUp;
    }(m_serviceRegistry.get(), *m_currentTranscriptionModel);
}

void TranscriptionState::applyPerformanceGuard(double elapsed, double audioDuration, bool wasColdLoad, bool afterIdle,
                                               const TranscriptionModel& model) {
    using Kind = TranscriptionPerformanceGuard::Decision::Kind;
    const auto decision = m_performanceGuard.evaluate(elapsed, audioDuration, wasColdLoad, afterIdle, model);
    const double seconds = decision.elapsed;
    const auto whole = QString::number(static_cast<qint64>(seconds));
    switch (decision.kind) {
    case Kind::switchToAppleSpeech: {
        const std::optional<TranscriptionModel> systemSpeech = m_performanceGuard.appleSpeechModel();
        if (!systemSpeech) {
            return;
        }
        m_performanceGuard.commitSwitch(model, seconds);
        setDefaultTranscriptionModel(*systemSpeech);
        qCInfo(lcTranscriptionState).noquote()
            << QStringLiteral("Performance guard switched engine to System Speech after %1s").arg(seconds, 0, 'f', 1);
        m_peers.showToast(QStringLiteral("Switched to System Speech \u2014 Whisper took ") + whole +
                              QStringLiteral("s. Switch back anytime in Models."),
                          NotificationType::info, 6.0);
        return;
    }
    case Kind::slowWithoutFallback:
        qCCritical(lcTranscriptionState).noquote()
            << QStringLiteral("Slow transcription (%1s) with no System Speech fallback available")
                   .arg(seconds, 0, 'f', 1);
        m_peers.showToast(QStringLiteral("Transcription took ") + whole +
                              QStringLiteral("s \u2014 your computer may be low on free memory"),
                          NotificationType::warning, 6.0);
        return;
    case Kind::strikeRecorded:
        qCInfo(lcTranscriptionState).noquote()
            << QStringLiteral("Slow transcription (%1s) recorded as strike %2; not switching")
                   .arg(seconds, 0, 'f', 1)
                   .arg(decision.strike);
        return;
    case Kind::noAction:
        return;
    }
}

// --- Helpers.

double TranscriptionState::secondsSince(const QDateTime& moment) const {
    return static_cast<double>(moment.msecsTo(m_clock.wallNow())) / 1000.0;
}

bool TranscriptionState::isAfterIdle() const {
    return !m_lastTranscriptionFinished || m_wokeSinceLastTranscription ||
           secondsSince(*m_lastTranscriptionFinished) > kIdleWarmUpSeconds;
}

bool TranscriptionState::hasUsableModel() const {
    return m_currentTranscriptionModel && isUsable(*m_currentTranscriptionModel);
}

bool TranscriptionState::isUsable(const TranscriptionModel& model) const {
    if (model.provider() == ModelProvider::nativeApple) {
        // Without its language model the recogniser would take a whole dictation and then fail.
        return m_systemSpeechInstalled();
    }
    if (model.provider() != ModelProvider::local) {
        return true;
    }
    // A selected local model whose file is not there would record a whole dictation and then fail.
    return std::any_of(m_availableModels.cbegin(), m_availableModels.cend(), [&](const WhisperModel& file) {
        return file.name == model.name() && QFileInfo::exists(file.url);
    });
}

void TranscriptionState::deleteFile(const QString& path) const {
    QFile::remove(path);
}

void TranscriptionState::deleteRecording(const QString& path) {
    deleteFile(path);
    m_entriesBeingStored.remove(path);
    m_journal.remove(path);
}

void TranscriptionState::convertRecordingsNowStored() {
    for (auto it = m_conversionsAwaitingSave.begin(); it != m_conversionsAwaitingSave.end();) {
        Transcription* entry = it.value().data();
        if (entry == nullptr || entry->isDeleted()) {
            it = m_conversionsAwaitingSave.erase(it);
        } else if (entry->persistentId() && !entry->hasChanges()) {
            // Started once the save that stored it has been announced to everyone: the conversion's own save
            // comes later.
            QMetaObject::invokeMethod(
                this, [this, path = it.key(), stored = it.value()] { startConversionTask(path, stored.data()); },
                Qt::QueuedConnection);
            it = m_conversionsAwaitingSave.erase(it);
        } else {
            ++it;
        }
    }
}

void TranscriptionState::releaseStoredRecordings() {
    for (auto it = m_entriesBeingStored.begin(); it != m_entriesBeingStored.end();) {
        const Transcription* entry = it.value().data();
        if (entry == nullptr || entry->isDeleted()) {
            // Its dictation ended without an entry; the recording went with it (see deleteRecording()).
            it = m_entriesBeingStored.erase(it);
        } else if (entry->persistentId()) {
            // The history names the recording now: a later start finds it through its entry.
            m_journal.remove(it.key());
            it = m_entriesBeingStored.erase(it);
        } else {
            ++it;
        }
    }
}
