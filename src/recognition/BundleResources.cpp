/*
 * Builds an ordered list of folders and searches it from first to last, so a file in an earlier
 * folder hides one of the same name further on.
 */
#include "recognition/BundleResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BundleResources BundleResources::application() {
    QStringList folders;
    // Qt works out the executable's folder from the application object; without one, only the
    // folders compiled in remain.
    if (QCoreApplication::instance()) {
        folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../resources"));
    }
#ifdef QUELVOX_BUILD_RESOURCES_DIR
    folders << QStringLiteral(QUELVOX_BUILD_RESOURCES_DIR);
#endif
#ifdef QUELVOX_SOURCE_RESOURCES_DIR
    // A build run in place also finds what the repository ships (the cue sounds).
    folders << QStringLiteral(QUELVOX_SOURCE_RESOURCES_DIR);
#endif
    return BundleResources(folders);
}

std::optional<QString> BundleResources::path(const QString& name, const QString& type) const {
    const QString fileName = name + QLatin1Char('.') + type;
    for (const QString& folder : m_folders) {
        for (const QString& candidate :
             {QDir(folder).filePath(fileName), QDir(folder).filePath(QStringLiteral("sounds/") + fileName)}) {
            const QFileInfo info(candidate);
            if (info.isFile()) {
                // Cleaning removes the ".." that application() puts in:
                // "/opt/app/bin/../resources/a.wav" is returned as "/opt/app/resources/a.wav".
                return QDir::cleanPath(info.absoluteFilePath());
            }
        }
    }
    return std::nullopt;
}
