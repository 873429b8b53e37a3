#include "ModelDownloadHarness.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "recognition/VoiceActivityModel.h"
#include "recognition/WhisperModelWarmupCoordinator.h"
#include "support/Eventually.h"
#include "support/IsolatedSettings.h"
#include "support/MemoryStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ModelDownloadHarness::ModelDownloadHarness(bool withSilenceGateModel) : m_previousDataHome(qgetenv("XDG_DATA_HOME")) {
    isolateStandardDefaults();
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    setBaseAddress(m_server.url(QStringLiteral("/models/")).toString());
    m_store = openMemoryStore();
    m_context = std::make_unique<ModelContext>(*m_store);
    makeState();
    if (withSilenceGateModel) {
        const QString gate = VoiceActivityModel::path(m_state->applicationFolder());
        QDir().mkpath(QFileInfo(gate).absolutePath());
        QFile file(gate);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the silence gate's model, fetched before");
    }
}

ModelDownloadHarness::~ModelDownloadHarness() {
    endState();
    m_context.reset();
    m_store.reset();
    UserDefaults::standard().remove(QString::fromLatin1(kModelDownloadBaseAddressKey));
    UserDefaults::standard().remove(QStringLiteral("SelectedTranscriptionModel"));
    qputenv("XDG_DATA_HOME", m_previousDataHome);
}

void ModelDownloadHarness::makeState() {
    // The model current at start is loaded in the background, and a controller may not go while that
    // runs: start on the system speech engine, which these controllers do not have, so nothing loads (the
    // downloads never need it). Tests choose a local model themselves.
    UserDefaults::standard().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
    TranscriptionState::Services standard = TranscriptionState::Services::standard(DictationPeers::none());
    TranscriptionState::Services services{
        .clock = m_clock,
        .defaults = UserDefaults::standard(),
        .notifications = NotificationCenter::defaultCenter(),
        .notes = m_notes,
        .performanceGuard = TranscriptionPerformanceGuard::shared(),
        .peers = DictationPeers::none(),
        .workspace = nullptr,
        .applicationFolder = m_dataHome.path() + QStringLiteral("/com.quelvox.app"),
        .makeRecorder = standard.makeRecorder,
        .makeRegistry =
            [](TranscriptionState* state, const QString& modelsDirectory) {
                return std::make_unique<TranscriptionServiceRegistry>(
                    state->modelFileLookup(), modelsDirectory, TranscriptionServiceRegistry::SystemEngineFactory());
            },
        .paragraphFormatter = standard.paragraphFormatter,
    };
    m_state = std::make_unique<State>(*m_context, std::move(services));
}

void ModelDownloadHarness::endState() {
    // A listed download is warmed up with this controller's service: the controller outlives that.
    EXPECT_TRUE(eventually([] { return WhisperModelWarmupCoordinator::shared().warmingModels().isEmpty(); },
                           std::chrono::seconds(60)));
    m_state.reset();
}

void ModelDownloadHarness::relaunch() {
    endState();
    makeState();
}

QString ModelDownloadHarness::baseAddress() const {
    return UserDefaults::standard().string(QString::fromLatin1(kModelDownloadBaseAddressKey));
}

void ModelDownloadHarness::setBaseAddress(const QString& address) {
    UserDefaults::standard().setString(QString::fromLatin1(kModelDownloadBaseAddressKey), address);
}

LocalModel ModelDownloadHarness::catalogueModel(const QString& name, const QByteArray& sha1) {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (const LocalModel* local = model.asLocalModel(); local && local->name == name) {
            LocalModel copy = *local;
            copy.sha1 = QString::fromLatin1(sha1);
            return copy;
        }
    }
    ADD_FAILURE() << "no catalogue model " << name.toStdString();
    return {};
}

QStringList ModelDownloadHarness::folderEntries() const {
    QStringList entries =
        QDir(modelsDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

QStringList ModelDownloadHarness::listedNames() const {
    QStringList names;
    for (const WhisperModel& model : m_state->availableModels()) {
        names << model.name;
    }
    return names;
}

QString ModelDownloadHarness::lastNote() const {
    return m_notes.isVisible() ? m_notes.currentTitle().value_or(QString()) : QString();
}

QByteArray ModelDownloadHarness::sha1(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray ModelDownloadHarness::fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}
