#include "audio/AudioFileConverter.h"

#include "platform/audio/AudioFiles.h"
#include "platform/base/Logging.h"
#include "platform/base/TemporaryName.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcAudioFileConverter, "AudioFileConverter")

namespace {

using ConversionError = AudioFileConverter::ConversionError;

ConversionError exportFailed(const QString& description) {
    return ConversionError{ConversionError::Kind::exportFailed, description};
}

// The hidden name a conversion writes under, before the placeholder QTemporaryFile fills in.
QString partialPrefixFor(const QString& m4aName) {
    return QStringLiteral(".") + m4aName;
}

QString systemError(int code) {
    return QString::fromStdString(std::error_code(code, std::generic_category()).message());
}

// Flushes a file or folder to the disk, so that what comes next cannot overtake it in a crash.
int syncToDisk(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        return errno;
    }
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace

QString AudioFileConverter::ConversionError::description() const {
    switch (kind) {
    case Kind::exportFailed:
        return QStringLiteral("Audio conversion failed: ") + exportDescription;
    case Kind::exportSessionCreationFailed:
        return QStringLiteral("Failed to create audio export session");
    }
    return {};
}

QString AudioFileConverter::destinationFor(const QString& sourcePath) {
    const qsizetype slash = sourcePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = sourcePath.lastIndexOf(QLatin1Char('.'));
    // A dot that begins the name marks a hidden file, not an extension.
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? sourcePath.left(dot) : sourcePath) + QStringLiteral(".m4a");
}

std::optional<QString> AudioFileConverter::unfinishedConversionOf(const QString& fileName) {
    const qsizetype dash = fileName.lastIndexOf(u'-');
    if (!fileName.startsWith(u'.') || dash < 1) {
        return std::nullopt;
    }
    const QString m4aName = fileName.mid(1, dash - 1);
    if (!m4aName.endsWith(QStringLiteral(".m4a")) || destinationFor(m4aName) != m4aName ||
        !isTemporaryNameFor(fileName, partialPrefixFor(m4aName))) {
        return std::nullopt;
    }
    return m4aName;
}

QCoro::Task<AudioFileConverter::ConversionResult> AudioFileConverter::convertToM4A(QString sourcePath) {
    // Encoding a long recording takes seconds; the main thread keeps drawing meanwhile. Awaited as a named
    // value: GCC 12 mishandles `co_return co_await` of a non-trivial result (the heap was corrupted).
    const QFuture<ConversionResult> conversion =
        QtConcurrent::run([sourcePath] { return convertToM4ABlocking(sourcePath); });
    ConversionResult result = co_await conversion;
    co_return result;
}

AudioFileConverter::ConversionResult AudioFileConverter::convertToM4ABlocking(const QString& sourcePath) {
    const QFileInfo source(sourcePath);
    const QString destination = destinationFor(sourcePath);
    const QFileInfo target(destination);
    if (target.absoluteFilePath() == source.absoluteFilePath()) {
        // Removing "the old M4A" here would delete the only copy of the audio.
        qCInfo(lcAudioFileConverter).noquote() << source.fileName() << "is an M4A already; left as it is";
        return destination;
    }

    // A leftover of an earlier attempt goes now, so that a failure below cannot leave it looking current.
    if (target.exists() || target.isSymLink()) {
        QFile::remove(destination);
    }

    // Written under a hidden name and renamed when whole: the M4A name never shows a partial file.
    QTemporaryFile partial(
        QDir(source.absolutePath()).filePath(partialPrefixFor(target.fileName()) + QStringLiteral("-XXXXXX")));
    if (!partial.open()) {
        const ConversionError error = exportFailed(QStringLiteral("The converted file could not be created (") +
                                                   partial.errorString() + QLatin1Char(')'));
        qCCritical(lcAudioFileConverter).noquote() << "M4A conversion failed:" << error.exportDescription;
        return error;
    }
    partial.close();

    if (auto exported = AudioFiles::exportM4A(sourcePath, partial.fileName()); !exported) {
        if (exported.error().kind == AudioFileError::Kind::encoderUnavailable) {
            return ConversionError{ConversionError::Kind::exportSessionCreationFailed, {}};
        }
        const QString description = exported.error().description();
        qCCritical(lcAudioFileConverter).noquote() << "M4A conversion failed:" << description;
        return exportFailed(description);
    }

    // On the disk under its name before the caller lets the WAV go: a crash at any point leaves one whole
    // copy of the audio at least.
    QString failure;
    if (const int code = syncToDisk(partial.fileName(), 0); code != 0) {
        failure = QStringLiteral("The converted file could not be saved (") + systemError(code) + QLatin1Char(')');
    } else if (::rename(QFile::encodeName(partial.fileName()).constData(),
                        QFile::encodeName(destination).constData()) != 0) {
        failure = QStringLiteral("The converted file could not be renamed (") + systemError(errno) + QLatin1Char(')');
    }
    if (!failure.isEmpty()) {
        qCCritical(lcAudioFileConverter).noquote() << "M4A conversion failed:" << failure;
        return exportFailed(failure);
    }
    partial.setAutoRemove(false);
    syncToDisk(source.absolutePath(), O_DIRECTORY);

    qCInfo(lcAudioFileConverter).noquote() << "Converted" << source.fileName() << "→" << target.fileName();
    return destination;
}
