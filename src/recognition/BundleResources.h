#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The files that ship with the app (the Silero voice-activity model, the warm-up clip), found by name
// and type the way an application bundle's resources are. An installed app keeps them in
// "<executable>/../resources"; a build keeps them in "<build>/resources" and finds the repository's own
// "resources" folder too. Sounds may also sit in a "sounds" subfolder.
class BundleResources {
public:
    // The installed, the build-tree and the repository's resource folders, in that order.
    static BundleResources application();

    explicit BundleResources(QStringList folders) : m_folders(std::move(folders)) {}

    // The first "<folder>/<name>.<type>" or "<folder>/sounds/<name>.<type>" that is a file.
    std::optional<QString> path(const QString& name, const QString& type) const;

    const QStringList& folders() const { return m_folders; }

private:
    QStringList m_folders;
};
