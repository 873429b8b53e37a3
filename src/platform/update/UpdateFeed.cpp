/*
 * Turns the bytes of an update feed into the newest release this machine can take, plus a line of
 * explanation for each item passed over. read() goes through the XML once, front to back:
 * readItem() collects one item, readEnclosure() judges its archive by the declared attributes, and
 * read() then compares the version with the running one and with the best so far. A fault in an
 * item's values costs only that item, while broken XML, a document type, a wrong root element or a
 * missing channel rejects the whole feed.
 */
#include "platform/update/UpdateFeed.h"

#include "platform/update/UpdateVersion.h"

#include <QSysInfo>
#include <QXmlStreamReader>

namespace {

// A candidate for an item: what it offers, or why it is left out.
struct ItemReading {
    UpdateItem item;
    // Empty means the item may be offered; read() compares versions only then.
    QString problem;
};

QUrl httpsUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

// Compares the namespace, not the prefix, so a feed may bind another prefix than qv.
bool isOurs(const QXmlStreamReader& xml, QLatin1StringView name) {
    return xml.namespaceUri() == UpdateFeed::kNamespace && xml.name() == name;
}

bool isPlain(const QXmlStreamReader& xml, QLatin1StringView name) {
    return xml.namespaceUri().isEmpty() && xml.name() == name;
}

// Reads the enclosure's attributes into `reading`, noting the first fault.
void readEnclosure(const QXmlStreamAttributes& attributes, const QString& architecture, ItemReading& reading) {
    UpdateItem& item = reading.item;
    item.architecture = attributes.value(UpdateFeed::kNamespace, QStringLiteral("arch")).toString().trimmed();
    item.archiveUrl = httpsUrl(attributes.value(QStringLiteral("url")).toString());
    bool lengthOk = false;
    // Text such as "12abc" leaves lengthOk false, which the checks below report like a missing
    // length.
    item.archiveLength = attributes.value(QStringLiteral("length")).toString().trimmed().toLongLong(&lengthOk);
    const QByteArray signature = attributes.value(UpdateFeed::kNamespace, QStringLiteral("signature")).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    item.signature = decoded ? decoded.decoded : QByteArray();

    // The machine is checked before the rest, so an item for another architecture is reported as
    // such even if its address or signature is faulty too. The first match sets the reason.
    if (item.architecture.isEmpty()) {
        reading.problem = QStringLiteral("malformed: its archive names no machine");
    } else if (item.architecture != architecture) {
        reading.problem = QStringLiteral("for another machine (%1)").arg(item.architecture);
    } else if (item.archiveUrl.isEmpty()) {
        reading.problem = QStringLiteral("malformed: its archive's address is not an https address");
    } else if (!lengthOk || item.archiveLength <= 0) {
        reading.problem = QStringLiteral("malformed: its archive's length is missing");
    } else if (item.archiveLength > UpdateFeed::kMaximumArchiveBytes) {
        reading.problem = QStringLiteral("its archive is larger than 512 MiB");
    } else if (item.signature.size() != UpdateFeed::kSignatureBytes) {
        reading.problem = QStringLiteral("malformed: its signature is not 64 bytes in base64");
    }
}

ItemReading readItem(QXmlStreamReader& xml, const QString& architecture) {
    ItemReading reading;
    bool hasEnclosure = false;
    while (xml.readNextStartElement()) {
        if (isPlain(xml, QLatin1StringView("link"))) {
            // readElementText() raises an XML error on a child element, so markup nested in a text
            // field fails the whole feed, not just this item. Escaped or CDATA text is fine.
            reading.item.link = httpsUrl(xml.readElementText());
        } else if (isPlain(xml, QLatin1StringView("description"))) {
            reading.item.notes = xml.readElementText().trimmed();
        } else if (isOurs(xml, QLatin1StringView("version"))) {
            reading.item.version = xml.readElementText().trimmed();
        } else if (isOurs(xml, QLatin1StringView("shortVersionString"))) {
            reading.item.displayVersion = xml.readElementText().trimmed();
        } else if (isPlain(xml, QLatin1StringView("enclosure")) && !hasEnclosure) {
            // Only the first enclosure counts; a later one is skipped below, whatever machine it
            // names.
            hasEnclosure = true;
            readEnclosure(xml.attributes(), architecture, reading);
            // Only attributes were read so far, so the reader still stands on the start tag.
            // Without this step the next readNextStartElement() would meet the enclosure's end
            // tag, return false and cut the item short.
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Checked after the loop because the elements may come in any order. A bad version replaces a
    // reason from the enclosure, so an empty reason guarantees a version that compare() can work
    // with.
    if (!UpdateVersion::isValid(reading.item.version)) {
        reading.problem = QStringLiteral("malformed: its version is missing or not a version");
    } else if (!hasEnclosure) {
        reading.problem = QStringLiteral("malformed: it has no archive");
    }
    if (reading.item.displayVersion.isEmpty()) {
        reading.item.displayVersion = reading.item.version;
    }
    return reading;
}

}  // namespace

QString UpdateFeed::machineArchitecture() {
    const QString build = QSysInfo::buildCpuArchitecture();
    return build == QLatin1String("arm64") ? QStringLiteral("aarch64") : build;
}

Result<UpdateFeed::Contents, QString> UpdateFeed::read(const QByteArray& bytes, const QString& currentVersion,
                                                       const QString& architecture) {
    QXmlStreamReader xml(bytes);
    Contents contents;
    bool sawChannel = false;
    // Only the document's own elements: a feed has no business declaring entities.
    while (!xml.atEnd() && !xml.isStartElement()) {
        // A document type can only stand before the root element, so this loop, which stops at the
        // root, is enough to catch it.
        if (xml.readNext() == QXmlStreamReader::DTD) {
            return QStringLiteral("the feed declares a document type");
        }
    }
    if (xml.hasError()) {
        return QStringLiteral("not XML (line %1: %2)").arg(xml.lineNumber()).arg(xml.errorString());
    }
    if (!isPlain(xml, QLatin1StringView("rss")) || xml.attributes().value(QStringLiteral("version")) != u"2.0") {
        return QStringLiteral("not an RSS 2.0 feed");
    }
    while (xml.readNextStartElement()) {
        if (!isPlain(xml, QLatin1StringView("channel")) || sawChannel) {
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (isPlain(xml, QLatin1StringView("link"))) {
                contents.link = httpsUrl(xml.readElementText());
            } else if (isPlain(xml, QLatin1StringView("item"))) {
                ItemReading reading = readItem(xml, architecture);
                // An item cut off by an XML error is not judged; the error also ends the outer
                // loop and is reported after it.
                if (xml.hasError()) {
                    break;
                }
                const QString name =
                    reading.item.version.isEmpty() ? QStringLiteral("without a version") : reading.item.version;
                if (reading.problem.isEmpty() && UpdateVersion::compare(reading.item.version, currentVersion) <= 0) {
                    reading.problem = QStringLiteral("not newer than %1").arg(currentVersion);
                }
                if (!reading.problem.isEmpty()) {
                    // Both values go into one arg() call, so a "%2" in the feed's version text is
                    // not taken for a placeholder.
                    contents.skipped << QStringLiteral("item %1: %2").arg(name, reading.problem);
                } else if (!contents.newest ||
                           UpdateVersion::compare(reading.item.version, contents.newest->version) > 0) {
                    // With 57 running, items 58, 60 and 59 leave 60 here. The comparison is
                    // strict, so of two items with the same version the earlier stays.
                    contents.newest = reading.item;
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // readNextStartElement() returns false for an error as well as for an end tag, so only this
    // check tells a finished feed from a broken one.
    if (xml.hasError()) {
        return QStringLiteral("not XML (line %1: %2)").arg(xml.lineNumber()).arg(xml.errorString());
    }
    if (!sawChannel) {
        return QStringLiteral("the feed has no channel");
    }
    // A feed without a suitable item is still a success: newest is empty and skipped says why.
    return contents;
}
