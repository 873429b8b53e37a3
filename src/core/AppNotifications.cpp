/*
 * Builds notifications and reads their payloads back. A maker puts its value either in the user
 * information under a shared key or in the object, and the matching reader must look in the same
 * place. Readers check the stored type first and return nullopt on a mismatch, so callers can tell
 * a wrong payload from an empty one.
 */
#include "core/AppNotifications.h"

#include <QMetaType>

#include <limits>

namespace AppNotifications {

namespace {
std::optional<QString> textOf(const QVariant& value) {
    // The exact type is tested because toString() would also turn a number into text. An empty
    // string still counts as text.
    if (value.typeId() == QMetaType::QString) {
        return value.toString();
    }
    return std::nullopt;
}
}  // namespace

Notification makeDidChangeModel(const QString& modelName) {
    return {didChangeModel, {}, {{modelNameKey, modelName}}};
}

std::optional<QString> changedModelName(const Notification& notification) {
    return textOf(notification.userInfo.value(modelNameKey));
}

Notification makeAudioDeviceSwitchRequired(quint32 deviceId) {
    return {audioDeviceSwitchRequired, {}, {{newDeviceIDKey, QVariant::fromValue(deviceId)}}};
}

std::optional<quint32> requiredDeviceId(const Notification& notification) {
    const QVariant value = notification.userInfo.value(newDeviceIDKey);
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: {
        bool ok = false;
        const qlonglong id = value.toLongLong(&ok);
        // The range check keeps the cast from wrapping: 4294967295 passes, while -1 and 4294967296
        // give nullopt.
        if (ok && id >= 0 && id <= std::numeric_limits<quint32>::max()) {
            return static_cast<quint32>(id);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

Notification makeNavigateToDestination(const QString& destination) {
    return {navigateToDestination, {}, {{destinationKey, destination}}};
}

Notification makeNavigateToDestinationObject(const QString& destination) {
    return {navigateToDestination, destination, {}};
}

std::optional<QString> destination(const Notification& notification) {
    // Any string under the key wins, even an empty one; the object is read only when the key holds
    // no string.
    if (auto fromInfo = textOf(notification.userInfo.value(destinationKey))) {
        return fromInfo;
    }
    return textOf(notification.object);
}

Notification makeShowDictionarySheet(const QString& text) {
    return {showDictionarySheet, text, {}};
}

std::optional<QString> dictionarySheetText(const Notification& notification) {
    return textOf(notification.object);
}

Notification makeSelectTranscriptionInHistory(const QUuid& transcriptionId) {
    return {selectTranscriptionInHistory, QVariant::fromValue(transcriptionId), {}};
}

std::optional<QUuid> transcriptionIdToSelect(const Notification& notification) {
    if (notification.object.typeId() == QMetaType::QUuid) {
        return notification.object.toUuid();
    }
    return std::nullopt;
}

}  // namespace AppNotifications
