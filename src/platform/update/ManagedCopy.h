#pragma once

#include "platform/base/Result.h"
#include "platform/update/UpdateError.h"

#include <QString>

// A copy of Quelvox that may update itself: it runs from <root>/versions/<version>/bin/quelvox,
// <root>/current links to that version's folder, and <root> and its versions folder are the user's own
// and writable by no one else. An update is unpacked beside the running version and becomes current by
// renaming a new link over <root>/current, which keeps every earlier version (scripts/install-user
// makes such a copy). Anywhere else (a system folder, a build tree, another user's copy) the update is
// left to the user's own hands.
class ManagedCopy {
public:
    // The copy the executable at `executablePath` runs from; the error says why it is none.
    static Result<ManagedCopy, QString> locate(const QString& executablePath);

    QString root() const { return m_root; }
    QString runningVersion() const { return m_version; }
    QString versionFolder(const QString& version) const;
    // What a relaunch starts: whatever version is current then.
    QString launcher() const;

    // Unpacks the verified archive at `archivePath` (through /proc/self/fd for an open file) as
    // `version`: into a staging folder first, then, once it holds bin/quelvox and a share/quelvox/version
    // naming `version`, renamed into place. A failure leaves nothing behind. Blocking.
    Result<void, UpdateError> stage(const QString& archivePath, const QString& version) const;

    // Makes the staged `version` current.
    Result<void, UpdateError> activate(const QString& version) const;

private:
    ManagedCopy(QString root, QString version) : m_root(std::move(root)), m_version(std::move(version)) {}

    QString m_root;
    QString m_version;
};
