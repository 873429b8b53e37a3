#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One release offered by the update feed.
struct UpdateItem {
    QString version;         // dotted unsigned integers, what releases are compared by (the build number)
    QString displayVersion;  // the version people see ("1.4.2"); the version itself when the feed has none
    QUrl link;               // the release's download page; may be empty
    QString notes;           // what is new, as plain text
    QUrl archiveUrl;         // the signed zip archive, always https
    qint64 archiveLength = 0;
    QByteArray signature;  // Ed25519 over the whole archive, 64 bytes
    QString architecture;  // "x86_64", "aarch64": the machine the archive's program runs on

    // The release as every text of the updater names it: "1.4.2 (58)", the version badge's form without
    // its "v", so that a release reads alike in the badge, the banner and the updater's windows.
    QString shownVersion() const { return shownVersionOf(displayVersion, version); }
    static QString shownVersionOf(const QString& displayVersion, const QString& version) {
        return version.isEmpty() || version == displayVersion
                   ? displayVersion
                   : displayVersion + QStringLiteral(" (") + version + QLatin1Char(')');
    }

    bool operator==(const UpdateItem&) const = default;
};
