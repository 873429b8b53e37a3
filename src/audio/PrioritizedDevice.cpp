#include "audio/PrioritizedDevice.h"

#include "platform/base/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace {

const QString kIdKey = QStringLiteral("id");
const QString kNameKey = QStringLiteral("name");
const QString kPriorityKey = QStringLiteral("priority");

// JSON numbers arrive as doubles unless they are written as integers; a priority has to be whole and
// within 64 bits, as an integer decoder would insist.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double number = value.toDouble();
    // 2^63 itself does not fit; every double below it that is whole does.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

}  // namespace

QByteArray PrioritizedDevice::encodeList(const QList<PrioritizedDevice>& devices) {
    QJsonArray array;
    for (const PrioritizedDevice& device : devices) {
        array.append(QJsonObject{{kIdKey, device.id}, {kNameKey, device.name}, {kPriorityKey, device.priority}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<PrioritizedDevice>> PrioritizedDevice::decodeList(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QList<PrioritizedDevice> devices;
    for (const QJsonValue& entry : document.array()) {
        if (devices.size() == UserDefaults::kMaxListEntries) {
            break;  // as with every list in the settings, what lies beyond is not read
        }
        if (!entry.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(kIdKey);
        const QJsonValue name = object.value(kNameKey);
        const std::optional<qint64> priority = wholeNumber(object.value(kPriorityKey));
        if (!id.isString() || !name.isString() || !priority) {
            return std::nullopt;
        }
        devices.append(PrioritizedDevice{id.toString(), name.toString(), *priority});
    }
    return devices;
}

std::optional<QList<PrioritizedDevice>> PrioritizedDevice::load(const UserDefaults& defaults) {
    // An absent or non-data value reads as empty data, which is no JSON array either.
    return decodeList(defaults.data(QString::fromLatin1(kDefaultsKey)));
}

void PrioritizedDevice::store(UserDefaults& defaults, const QList<PrioritizedDevice>& devices) {
    defaults.setData(QString::fromLatin1(kDefaultsKey), encodeList(devices));
}
