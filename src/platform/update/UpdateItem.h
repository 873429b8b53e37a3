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

    bool operator==(const UpdateItem&) const = default;
};
