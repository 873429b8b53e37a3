#pragma once

#include "platform/base/Result.h"
#include "platform/update/UpdateItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The update feed: RSS 2.0 whose items describe releases with elements and attributes of the namespace
// "urn:quelvox:update:1" (prefix qv below):
//
//   <rss version="2.0" xmlns:qv="urn:quelvox:update:1"><channel>
//     <link>https://quelvox.example/download</link>
//     <item>
//       <link>https://quelvox.example/releases/1.4.2</link>      the release's page (optional)
//       <description>What is new.</description>
//       <qv:version>58</qv:version>                            compared with our build number
//       <qv:shortVersionString>1.4.2</qv:shortVersionString>  shown (optional)
//       <enclosure url="https://…/quelvox-1.4.2-58-x86_64.zip" length="41943040" type="application/zip"
//                  qv:arch="x86_64" qv:signature="base64 of the 64-byte Ed25519 signature"/>
//     </item>
//   </channel></rss>
//
// Items that are not newer than this build, for another machine or malformed are left out, each with a
// line saying why; of the rest the newest wins. Only https addresses are taken.
class UpdateFeed {
public:
    static inline const QString kNamespace = QStringLiteral("urn:quelvox:update:1");
    static constexpr qint64 kMaximumArchiveBytes = 512LL * 1024 * 1024;
    static constexpr qsizetype kSignatureBytes = 64;

    struct Contents {
        std::optional<UpdateItem> newest;
        QUrl link;            // the channel's page; empty when the feed names none
        QStringList skipped;  // why each left-out item was left out
    };

    // The error says why the bytes are no feed at all.
    static Result<Contents, QString> read(const QByteArray& xml, const QString& currentVersion,
                                          const QString& architecture);

    // The architecture the archives of this build are made for, as the feed and `uname -m` name it.
    static QString machineArchitecture();
};
