// The model-file part of the dictation controller: downloading, importing and deleting model files.
#include "controller/TranscriptionState.h"
#include "core/SettingsKeys.h"
#include "core/NotificationManager.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/ZipExtractor.h"
#include "recognition/ModelDownloader.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "recognition/VoiceActivityModel.h"
#include "recognition/WhisperModelFile.h"
#include "recognition/WhisperModelWarmupCoordinator.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Fetches, imports and deletes Whisper model files in the models folder and keeps the controller's
// lists in step with what happened. A download moves the main file first, then an optional encoder
// archive, then the voice-activity model if that is missing, and only then is the model listed. An
// import checks the picked file, copies it on a worker thread and lists it; a deletion removes the
// file and its encoder folder before it touches the lists. Failures become whole sentences kept
// per model or handed back to the caller, and the setters for failures, progress and unfinished
// downloads signal only real changes.
QUELVOX_LOGGING_CATEGORY(lcModelFiles, "TranscriptionState")

namespace {

// Progress is kept per transfer, not per model: a model named "base" reports under "base_main" and
// "base_coreml". The code that sets these keys and the code that clears them must build them
// alike, or a progress entry stays behind.
const QString kMainSuffix = QStringLiteral("_main");
const QString kEncoderSuffix = QStringLiteral("_coreml");
// Put after the whole target name, so "base.bin" is copied as "base.bin.import". Its extension is
// then "import", and the folder scan, which takes only "bin", cannot list a half-copied model.
const QString kImportSuffix = QStringLiteral(".import");

constexpr double kFailureNoteSeconds = 5;
constexpr double kClashNoteSeconds = 4;
constexpr double kSuccessNoteSeconds = 3;

// Removes a folder, or the link standing in its place, never what a link points to.
void removeFolderOrLink(const QString& path) {
    const QFileInfo info(path);
    // The link test has to come first because isDir() follows links: a link to a folder would
    // otherwise be emptied at its destination. A plain file matches neither branch and stays.
    if (info.isSymLink()) {
        QFile::remove(path);
    } else if (info.isDir()) {
        QDir(path).removeRecursively();
    }
}

// Whether `path` names an entry of `folder` itself (the entry may be a link pointing anywhere).
bool isEntryOf(const QString& path, const QString& folder) {
    // Only the parent is resolved, not the path itself. With /models/a.bin linking to /other/a.bin
    // the parent is /models, so the link counts as an entry of /models, wherever it leads.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist. Without the first test two
    // missing folders would compare equal and the answer would be yes.
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}

// Copies on a worker thread into a partial file next to the target, syncs it and renames it into place.
std::optional<QString> copyModelFile(const QString& source, const QString& target) {
    // The source is checked before the partial file is opened, so a file that is no model leaves
    // nothing behind in the models folder. The result is empty on success and otherwise holds the
    // reason.
    if (const std::optional<QString> problem = WhisperModelFile::problem(source)) {
        return QStringLiteral("the file ") + *problem;
    }
    // The partial file shares the target's folder and so normally its file system, which the
    // rename at the end needs: rename cannot move data between file systems.
    const QString partial = target + kImportSuffix;
    QFile in(source);
    QFile out(partial);
    if (!in.open(QIODevice::ReadOnly)) {
        return in.errorString();
    }
    // Truncate drops whatever an interrupted earlier import left under this name; otherwise a
    // shorter copy would keep the old tail.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return out.errorString();
    }
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            // The message is taken before remove(), which can reset or replace the file's error.
            // The other failure branches keep the same order.
            const QString error = in.errorString();
            out.remove();
            return error;
        }
        if (read == 0) {
            break;
        }
        // A short write counts as a failure too, not only -1, since the missing bytes would leave
        // a gap in the copy.
        if (out.write(buffer.constData(), read) != read) {
            const QString error = out.errorString();
            out.remove();
            return error;
        }
    }
    // flush() hands Qt's own buffer to the system and fsync() then waits for the disk. Both must
    // come before the rename, or a crash could leave the final name on a file whose contents never
    // arrived.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        out.remove();
        return error;
    }
    out.close();
    // Puts the complete file under its final name in one step, so a reader sees no half-written
    // model. Unlike QFile::rename, this call replaces an existing file, which is why
    // importLocalModel looks for a clash beforehand.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        return error;
    }
    return std::nullopt;
}

// A reason as the tail of a sentence: "Connection refused" reads "connection refused" after a colon.
QString asClause(const QString& reason) {
    // The second letter decides: "Connection refused" is lowered, while "SSL handshake failed"
    // keeps its capitals because an upper-case letter follows. Texts shorter than two characters
    // pass unchanged.
    if (reason.size() > 1 && reason.at(0).isUpper() && reason.at(1).isLower()) {
        return reason.at(0).toLower() + reason.mid(1);
    }
    return reason;
}

QString quotedFile(const QString& fileName) {
    return QStringLiteral("\u201C") + fileName + QStringLiteral("\u201D");
}

// Why a model file of the import is not one, said of the file: "the file is not a Whisper model".
QString notImported(const QString& fileName, const QString& reason) {
    // The reason must come without a final full stop, because one is added here.
    return quotedFile(fileName) + QStringLiteral(" was not imported: ") + asClause(reason) + QLatin1Char('.');
}

}  // namespace

// Falls back to the raw name when the list has no such model, so messages always have something to
// call it.
QString TranscriptionState::displayNameOf(const QString& name) const {
    for (const TranscriptionModel& model : m_allAvailableModels) {
        if (model.name() == name) {
            return model.displayName();
        }
    }
    return name;
}

// A sentence sets the failure shown for a model and nullopt clears it. The signal goes out only
// when the map changed, so callers can clear without checking first.
void TranscriptionState::setModelFailure(const QString& name, std::optional<QString> sentence) {
    if (sentence) {
        // value() gives an empty string for a missing key, so contains() is needed to tell "no
        // entry" from an entry that holds an empty sentence.
        if (m_modelFailures.value(name) == *sentence && m_modelFailures.contains(name)) {
            return;
        }
        m_modelFailures.insert(name, *sentence);
    } else if (m_modelFailures.remove(name) == 0) {
        return;
    }
    Q_EMIT modelFailuresChanged();
}

// Rebuilds the map from the folder instead of tracking single changes, so it can be called after
// any outcome. It maps model names to the bytes already on disk.
void TranscriptionState::refreshPartialDownloads() {
    QMap<QString, qint64> kept;
    const QString suffix = QStringLiteral(".bin.part");
    const QFileInfoList entries =
        QDir(m_modelsDirectory).entryInfoList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Links and empty files are not counted: neither is a started download with something to
        // continue from.
        if (!entry.isSymLink() && entry.size() > 0) {
            // Cuts the nine characters of ".bin.part", so "base.bin.part" of 4096 bytes becomes
            // the entry "base" with 4096.
            kept.insert(entry.fileName().chopped(suffix.size()), entry.size());
        }
    }
    if (kept == m_partialDownloads) {
        return;
    }
    m_partialDownloads = kept;
    Q_EMIT partialDownloadsChanged();
}

// Returns false, with nothing touched, while the model's download is running, since the transfer
// still needs these files. Otherwise it returns true, even if there was nothing to remove.
bool TranscriptionState::discardPartialDownload(const QString& name) {
    if (m_runningDownloads.contains(name)) {
        return false;
    }
    // A model can leave up to four files: a partial file and resume information for the main file,
    // and the same pair for the encoder archive.
    for (const QString& target : {QDir(m_modelsDirectory).filePath(name + QStringLiteral(".bin")),
                                  QDir(m_modelsDirectory).filePath(name + QStringLiteral("-encoder.mlmodelc.zip"))}) {
        for (const QString& kept : {ModelDownloader::partialPath(target), ModelDownloader::resumeInfoPath(target)}) {
            // Only our own files: a link or a folder by such a name is left where it is.
            const QFileInfo file(kept);
            if (file.isFile() && !file.isSymLink()) {
                QFile::remove(kept);
            }
        }
    }
    qCInfo(lcModelFiles).noquote() << "discarded the unfinished download of" << name;
    setModelFailure(name, std::nullopt);
    refreshPartialDownloads();
    return true;
}

bool TranscriptionState::hasEncoderDownload(const QString& name) const {
    WhisperModel model;
    model.name = name;
    // Only whether an address comes back matters here, so no base address is looked up;
    // downloadEncoder builds the real one.
    return m_encoderDownloadsEnabled && model.coreMLZipDownloadURL(QString()).has_value();
}

void TranscriptionState::setDownloadProgress(const QString& key, std::optional<double> value) {
    if (value) {
        // The default of -1 stands for a missing key, and contains() keeps a stored -1 from being
        // mistaken for it. Repeated reports of the same value end here without a signal.
        if (m_downloadProgress.value(key, -1) == *value && m_downloadProgress.contains(key)) {
            return;
        }
        m_downloadProgress.insert(key, *value);
    } else if (m_downloadProgress.remove(key) == 0) {
        return;
    }
    Q_EMIT downloadProgressChanged();
}

QCoro::Task<> TranscriptionState::downloadModel(LocalModel model) {
    const QString baseAddress = m_defaults.string(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                                  QString::fromLatin1(kDefaultModelDownloadBaseAddress));
    // Strict parsing leaves a malformed address invalid instead of repairing it, so the check
    // below judges what the settings really hold. It runs before the name is marked as running, so
    // a refusal needs no undoing.
    const QUrl url(model.downloadURL(baseAddress), QUrl::StrictMode);
    if (!ModelDownloader::isAllowedAddress(url)) {
        qCWarning(lcModelFiles).noquote()
            << "Not downloading" << model.name << "- the address is not https:" << url.toDisplayString();
        setModelFailure(model.name, model.displayName + QStringLiteral(" was not downloaded: the model address in "
                                                                       "the settings is not a secure (https) one."));
        co_return;
    }
    // A second request for the same model ends silently and leaves the first one's progress alone.
    // Nothing suspends between this test and the insert, so two calls on the controller's thread
    // cannot both get through.
    if (m_runningDownloads.contains(model.name)) {
        co_return;
    }
    m_runningDownloads.insert(model.name);
    Q_EMIT runningDownloadsChanged();
    setModelFailure(model.name, std::nullopt);

    const QString name = model.name;
    // Transfers can outlast the controller. The progress callback and the two guards below hold
    // this pointer, which turns null when the object is destroyed, and then do nothing.
    QPointer<TranscriptionState> self(this);
    // Every way out of this operation ends the download's listing as running.
    struct Running {
        QPointer<TranscriptionState> state;
        QString name;
        ~Running() {
            // remove() reports whether the name was still in the set, so the signal is sent only
            // if this guard took it out.
            if (TranscriptionState* owner = state.data(); owner != nullptr && owner->m_runningDownloads.remove(name)) {
                Q_EMIT owner->runningDownloadsChanged();
            }
        }
    } running{self, name};
    // Whatever the outcome, what the folder keeps of unfinished downloads may have changed.
    struct Kept {
        QPointer<TranscriptionState> state;
        ~Kept() {
            if (TranscriptionState* owner = state.data()) {
                owner->refreshPartialDownloads();
            }
        }
    } kept{self};

    ModelFileRequest request;
    request.url = url;
    request.targetPath = QDir(m_modelsDirectory).filePath(name + QStringLiteral(".bin"));
    request.expectedDigest = model.sha1;
    request.isWhisperModel = true;
    const QString mainKey = name + kMainSuffix;
    // GCC 12 destroys temporaries made inside a co_await expression twice: the call stands on its own.
    std::function<void(double)> onProgress = [self, mainKey](double value) {
        if (self) {
            self->setDownloadProgress(mainKey, value);
        }
    };
    QCoro::Task<ModelDownloadResult> transfer = m_modelDownloader->download(request, std::move(onProgress));
    // Control comes back here once the transfer has ended, well or badly; meanwhile the event loop
    // runs on and other calls may change the controller's state.
    const ModelDownloadResult result = co_await transfer;
    if (!result.ok()) {
        handleModelDownloadError(model, result.failure, result.description);
        co_return;
    }

    WhisperModel record;
    record.name = name;
    record.url = request.targetPath;
    // When the encoder step fails, the operation ends before the model is listed, and the failure
    // has already been reported by downloadEncoder.
    if (hasEncoderDownload(name)) {
        QCoro::Task<bool> encoder = downloadEncoder(model, record);
        const bool unpacked = co_await encoder;
        if (!unpacked) {
            co_return;
        }
    }

    // The silence gate's model comes with the first whisper model, before the warm-up's first decode.
    QCoro::Task<> gate = downloadVoiceActivityModelIfMissing(baseAddress);
    co_await gate;
    // The members used from here on belong to the controller, which may have been destroyed during
    // the wait.
    if (!self) {
        co_return;
    }

    // A file of that name may already be listed (found at start after an earlier download): one entry.
    m_availableModels.removeIf([&](const WhisperModel& listed) { return listed.name == name; });
    m_availableModels.append(record);
    Q_EMIT availableModelsChanged();
    // The main entry stays until the encoder and voice-activity steps are over, so the model shows
    // progress right up to the moment it is listed.
    setDownloadProgress(mainKey, std::nullopt);
    qCInfo(lcModelFiles).noquote() << "downloaded model" << name;

    // Only a download that finds nothing selected picks its own model; an existing choice is left
    // as it is.
    if (!m_currentTranscriptionModel) {
        setDefaultTranscriptionModel(TranscriptionModel(model));
    }
    if (m_serviceRegistry) {
        WhisperModelWarmupCoordinator::shared().scheduleWarmup(model, m_serviceRegistry->localTranscriptionService());
    }
}

// Returns true when the model may be listed, which includes having no encoder to fetch, and false
// after a failure it has already reported. Both references point into downloadModel's coroutine
// frame, so the caller must await this task before it leaves.
QCoro::Task<bool> TranscriptionState::downloadEncoder(const LocalModel& model, WhisperModel& record) {
    const QString baseAddress = m_defaults.string(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                                  QString::fromLatin1(kDefaultModelDownloadBaseAddress));
    const std::optional<QString> address = record.coreMLZipDownloadURL(baseAddress);
    const QUrl url(address.value_or(QString()), QUrl::StrictMode);
    // A missing or disallowed encoder address does not fail the model: it is listed with no
    // encoder path in its record.
    if (!address || !ModelDownloader::isAllowedAddress(url)) {
        co_return true;
    }
    const QString encoderKey = model.name + kEncoderSuffix;
    ModelFileRequest request;
    request.url = url;
    request.targetPath = QDir(m_modelsDirectory).filePath(model.name + QStringLiteral("-encoder.mlmodelc.zip"));
    request.isWhisperModel = false;
    QPointer<TranscriptionState> self(this);
    std::function<void(double)> onProgress = [self, encoderKey](double value) {
        if (self) {
            self->setDownloadProgress(encoderKey, value);
        }
    };
    QCoro::Task<ModelDownloadResult> transfer = m_modelDownloader->download(request, std::move(onProgress));
    const ModelDownloadResult result = co_await transfer;
    if (!result.ok()) {
        handleModelDownloadError(model, result.failure, result.description);
        co_return false;
    }

    const QString folder = QDir(m_modelsDirectory).filePath(model.name + QStringLiteral("-encoder.mlmodelc"));
    // The old folder goes before unpacking, so no stale files mix with the new ones and the folder
    // check below speaks for this archive alone.
    removeFolderOrLink(folder);
    // Unpacking runs on a worker thread to keep the controller's thread free. The lambda owns
    // copies of both paths and so does not reach into the controller.
    QFuture<std::optional<QString>> unpacking = QtConcurrent::run(
        [path = request.targetPath, folder = m_modelsDirectory] { return ZipExtractor::extract(path, folder); });
    const std::optional<QString> problem = co_await unpacking;
    if (problem) {
        // The archive stays for a look; it is never listed.
        handleModelDownloadError(model, ModelDownloadFailure::structure,
                                 QStringLiteral("the encoder archive cannot be unpacked: ") + *problem);
        co_return false;
    }
    QFile::remove(request.targetPath);
    const QFileInfo unpacked(folder);
    // isDir() is also true for a link to a folder, hence the second test: only a real folder is
    // recorded as the encoder.
    if (!unpacked.isDir() || unpacked.isSymLink()) {
        handleModelDownloadError(model, ModelDownloadFailure::structure,
                                 QStringLiteral("the encoder archive holds no folder %1").arg(unpacked.fileName()));
        co_return false;
    }
    record.coreMLEncoderURL = folder;
    setDownloadProgress(encoderKey, std::nullopt);
    co_return true;
}

// Returns nothing because a failure here is only logged: the Whisper model that triggered it is
// listed all the same.
QCoro::Task<> TranscriptionState::downloadVoiceActivityModelIfMissing(QString baseAddress) {
    const QString target = VoiceActivityModel::path(m_applicationFolder);
    // Two models downloading at once both arrive here; the second finds the transfer already under
    // way and goes on without waiting for it.
    if (QFileInfo(target).isFile() || m_modelDownloader->isDownloading(target)) {
        co_return;
    }
    const QUrl url = VoiceActivityModel::downloadURL(baseAddress);
    if (!ModelDownloader::isAllowedAddress(url)) {
        qCWarning(lcModelFiles).noquote() << "Silence gate: no secure address for its model; dictation runs without it";
        co_return;
    }
    ModelFileRequest request;
    request.url = url;
    request.targetPath = target;
    request.expectedDigest = QString::fromLatin1(VoiceActivityModel::kSha256);
    // Set explicitly to match the SHA-256 digest above; the main model's request, which carries a
    // SHA-1 digest, leaves this field at its default.
    request.digestAlgorithm = QCryptographicHash::Sha256;
    request.isWhisperModel = false;
    QCoro::Task<ModelDownloadResult> transfer = m_modelDownloader->download(request, {});
    const ModelDownloadResult result = co_await transfer;
    if (result.ok()) {
        qCInfo(lcModelFiles).noquote() << "Silence gate: its voice-activity model was downloaded";
    } else {
        qCWarning(lcModelFiles).noquote().nospace()
            << "Silence gate: its voice-activity model could not be downloaded (" << result.description
            << "); dictation runs without it until the next model download brings it";
    }
}

// Clears both progress entries, whichever transfer failed, then chooses two texts: a full sentence
// for the model's card and a short note. The description reaches the card only for refused and
// write failures; for the others it goes to the log alone.
void TranscriptionState::handleModelDownloadError(const LocalModel& model, ModelDownloadFailure failure,
                                                  const QString& description) {
    setDownloadProgress(model.name + kMainSuffix, std::nullopt);
    setDownloadProgress(model.name + kEncoderSuffix, std::nullopt);
    qCCritical(lcModelFiles).noquote().nospace()
        << "Model download failed for " << model.displayName << ": " << description;
    const QString failed = model.displayName + QStringLiteral(" could not be downloaded: ");
    switch (failure) {
    case ModelDownloadFailure::none:
    case ModelDownloadFailure::cancelled:
    // A cancelled or duplicate request is no fault to explain: no sentence is stored here, and the
    // second switch returns without a note.
    case ModelDownloadFailure::alreadyRunning:
        break;
    case ModelDownloadFailure::connectionLost:
        setModelFailure(model.name, failed + QStringLiteral("the model server could not be reached, or the connection "
                                                            "broke off. Check your internet connection and try "
                                                            "again."));
        break;
    case ModelDownloadFailure::timedOut:
        setModelFailure(model.name, failed + QStringLiteral("the model server sent nothing for a minute. Try again."));
        break;
    case ModelDownloadFailure::invalidAddress:
    case ModelDownloadFailure::redirect:
        setModelFailure(model.name, failed + QStringLiteral("the model server sent it to an address Quelvox does not "
                                                            "trust."));
        break;
    // mid(4) cuts the leading "the ", so "the server answered 404" continues as "the model server
    // answered 404." Both the prefix test and the cut depend on the downloader's exact wording.
    case ModelDownloadFailure::refused:
        // An answer of the server's, or none: the network's own words say which.
        setModelFailure(model.name,
                        description.startsWith(QStringLiteral("the server answered"))
                            ? failed + QStringLiteral("the model ") + description.mid(4) + QLatin1Char('.')
                            : failed + QStringLiteral("the model server could not be reached (") +
                                  asClause(description) +
                                  QStringLiteral("). Check your internet connection and try again."));
        break;
    case ModelDownloadFailure::size:
    case ModelDownloadFailure::digest:
        setModelFailure(model.name, failed + QStringLiteral("the file that arrived is not the published model. Try "
                                                            "again."));
        break;
    case ModelDownloadFailure::structure:
        setModelFailure(model.name, failed + QStringLiteral("the file that arrived is not a complete Whisper "
                                                            "model."));
        break;
    case ModelDownloadFailure::diskSpace:
        // arg() applies to this literal alone, before the joining, so a percent sign in the
        // display name cannot be taken for a placeholder.
        setModelFailure(model.name, failed + QStringLiteral("there is not enough free disk space for its %1. Free "
                                                            "some space and try again.")
                                                 .arg(model.size));
        break;
    case ModelDownloadFailure::write:
        setModelFailure(model.name, model.displayName + QStringLiteral(" could not be saved in the models folder: ") +
                                        asClause(description) + QLatin1Char('.'));
        break;
    }
    // The model's card (and the first run, for its model) says why in full; the note is the short form.
    const NoteSubject subject{NoteSubject::Topic::modelFile, model.name};
    switch (failure) {
    case ModelDownloadFailure::cancelled:
    case ModelDownloadFailure::alreadyRunning:
        return;
    case ModelDownloadFailure::connectionLost:
        m_notes.showNotification(QStringLiteral("Download failed \u2014 check your internet connection"),
                                 NotificationType::error, kFailureNoteSeconds, subject);
        return;
    case ModelDownloadFailure::timedOut:
        m_notes.showNotification(QStringLiteral("Download timed out \u2014 try again"), NotificationType::error,
                                 kFailureNoteSeconds, subject);
        return;
    default:
        m_notes.showNotification(QStringLiteral("Download failed for ") + model.displayName, NotificationType::error,
                                 kFailureNoteSeconds, subject);
        return;
    }
}

void TranscriptionState::cancelDownload(const QString& name) {
    // Transfers are addressed by their target path, so both paths must be built exactly as in
    // downloadModel and downloadEncoder. Both are tried because either file may be the one in
    // transit.
    m_modelDownloader->cancel(QDir(m_modelsDirectory).filePath(name + QStringLiteral(".bin")));
    m_modelDownloader->cancel(QDir(m_modelsDirectory).filePath(name + QStringLiteral("-encoder.mlmodelc.zip")));
}

// On success the outcome carries the model's name and an empty message; on failure it has no name
// and holds a sentence to show. The path is taken by value because it has to survive the wait for
// the copy.
QCoro::Task<TranscriptionState::ImportOutcome> TranscriptionState::importLocalModel(QString path) {
    const QFileInfo picked(path);
    if (picked.suffix().toLower() != QLatin1String("bin")) {
        co_return ImportOutcome{std::nullopt,
                                notImported(picked.fileName(), QStringLiteral("model files for Whisper end in .bin"))};
    }
    const QString name = picked.completeBaseName();
    // The extension is written anew in lower case: "My.Model.BIN" gives the name "My.Model" and
    // the file "My.Model.bin". The folder scan compares the extension exactly and would pass over
    // ".BIN".
    const QString fileName = name + QStringLiteral(".bin");
    const QString target = QDir(m_modelsDirectory).filePath(fileName);
    // Every failure is one whole sentence, for the note, the Models page and the wizard alike.
    auto failed = [this, &picked](const QString& reason) {
        const QString sentence = notImported(picked.fileName(), reason);
        qCCritical(lcModelFiles).noquote() << "Failed to import local model:" << sentence;
        m_notes.showNotification(sentence, NotificationType::error, kFailureNoteSeconds,
                                 NoteSubject{NoteSubject::Topic::modelImport, {}});
        return ImportOutcome{std::nullopt, sentence};
    };
    // exists() follows links and is false for a dangling one, so the link is tested separately. A
    // running download also holds its name, as its final file may not be there yet.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || m_runningDownloads.contains(name)) {
        const QString clash = QStringLiteral("A model named %1 already exists").arg(fileName);
        m_notes.showNotification(clash, NotificationType::warning, kClashNoteSeconds,
                                 NoteSubject{NoteSubject::Topic::modelImport, {}});
        co_return ImportOutcome{
            std::nullopt, clash + QStringLiteral(". Rename the file to import it as a model of another name.")};
    }
    if (!picked.isFile() || !picked.isReadable()) {
        co_return failed(QStringLiteral("the file cannot be read"));
    }
    if (!QDir().mkpath(m_modelsDirectory)) {
        co_return failed(QStringLiteral("the models folder cannot be created"));
    }
    const qint64 available = m_modelDownloader->freeSpace(m_modelsDirectory);
    // A negative figure skips the check rather than blocking the import. The margin is added to
    // the file's size so that the copy does not fill the disk to the last byte.
    if (available >= 0 && available < picked.size() + ModelDownloader::kFreeSpaceMargin) {
        co_return failed(QStringLiteral("there is not enough free disk space for it"));
    }

    QFuture<std::optional<QString>> copying = QtConcurrent::run(&copyModelFile, picked.absoluteFilePath(), target);
    const std::optional<QString> problem = co_await copying;
    if (problem) {
        co_return failed(*problem);
    }

    WhisperModel record;
    record.name = name;
    record.url = target;
    m_availableModels.append(record);
    Q_EMIT availableModelsChanged();
    // The name may already be in the full list, for instance when the file is named like a
    // predefined model. That entry is then kept and no second one is added.
    const bool listed = std::any_of(m_allAvailableModels.cbegin(), m_allAvailableModels.cend(),
                                    [&](const TranscriptionModel& model) { return model.name() == name; });
    if (!listed) {
        m_allAvailableModels.append(ImportedLocalModel::forFile(name));
        Q_EMIT allAvailableModelsChanged();
    }
    m_notes.showNotification(QStringLiteral("Imported ") + fileName, NotificationType::success, kSuccessNoteSeconds);
    co_return ImportOutcome{name, QString()};
}

// All refusals come before the first removal, so a refused deletion leaves the files and the
// selection in place. It returns true only after the model file itself is gone.
QCoro::Task<bool> TranscriptionState::deleteModel(WhisperModel model) {
    const QString shownName = displayNameOf(model.name);
    // `sentence` is what the model's card says: why the model is still there.
    auto refused = [&](const QString& reason, const QString& sentence) {
        qCCritical(lcModelFiles).noquote().nospace() << "Error deleting model " << model.name << ": " << reason;
        setModelFailure(model.name, sentence);
        refreshAllAvailableModels();
        return false;
    };
    const bool isCurrent = m_currentTranscriptionModel && m_currentTranscriptionModel->name() == model.name;
    // Only the selected model can be held by a dictation, so others may be deleted while one is
    // running.
    if (isCurrent && m_recordingState != RecordingState::idle) {
        // The pipeline is using it: resetting the state under it would strand the dictation.
        co_return refused(QStringLiteral("the model is in use by a dictation"),
                          shownName + QStringLiteral(" was not deleted: a dictation is using it. Delete it once the "
                                                     "dictation has finished."));
    }
    const QFileInfo file(model.url);
    // Keeps a record that points elsewhere from deleting a file outside the models folder. A link
    // standing in the folder passes, and removing it leaves its destination alone.
    if (!isEntryOf(model.url, m_modelsDirectory)) {
        co_return refused(QStringLiteral("the file is not in the models folder"),
                          shownName + QStringLiteral(" was not deleted: its file is not in Quelvox’s models folder."));
    }
    // isFile() follows links and is false for a dangling one; testing for a link first lets such a
    // leftover be deleted too.
    if (!file.isSymLink() && !file.isFile()) {
        co_return refused(file.exists() ? QStringLiteral("not a model file") : QStringLiteral("the file is gone"),
                          shownName + (file.exists() ? QStringLiteral(" was not deleted: %1 is not a file.")
                                                           .arg(quotedFile(file.fileName()))
                                                     : QStringLiteral(" was not deleted: its file is gone already.")));
    }
    QFile removal(model.url);
    if (!removal.remove()) {
        co_return refused(removal.errorString(), shownName + QStringLiteral(" could not be deleted: ") +
                                                     asClause(removal.errorString()) + QLatin1Char('.'));
    }
    setModelFailure(model.name, std::nullopt);

    // Records built by the folder scan carry no encoder path, so the usual folder name is assumed
    // for them.
    const QString encoder = model.coreMLEncoderURL.value_or(
        QDir(m_modelsDirectory).filePath(model.name + QStringLiteral("-encoder.mlmodelc")));
    // The recorded path gets the same folder test as the model file, because the removal is
    // recursive.
    if (isEntryOf(encoder, m_modelsDirectory)) {
        removeFolderOrLink(encoder);
    }

    m_availableModels.removeIf([&](const WhisperModel& listed) { return listed.id == model.id; });
    Q_EMIT availableModelsChanged();
    // Has to happen before the refresh below, which selects the current model again if its name is
    // still listed. A predefined model stays listed after its file is gone, so it would be chosen
    // anew and written back to the settings.
    if (isCurrent) {
        m_currentTranscriptionModel.reset();
        Q_EMIT currentTranscriptionModelChanged();
        m_defaults.remove(SettingsKeys::selectedTranscriptionModel);
        m_loadedLocalModel.reset();
        setRecordingState(RecordingState::idle);
    }
    qCInfo(lcModelFiles).noquote() << "deleted model" << model.name;
    // Rebuilds the full list from the predefined models and the remaining files: an imported model
    // disappears from it, a predefined one stays and can be downloaded again.
    refreshAllAvailableModels();
    co_return true;
}
