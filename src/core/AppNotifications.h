#pragma once

#include "platform/base/Notification.h"

#include <QString>
#include <QUuid>

#include <optional>

// The app-wide notification names, posted on NotificationCenter::defaultCenter(), and the helpers that
// build and read their payloads so that no poster or observer spells a key by hand. Observers ignore
// a payload of the wrong kind: the readers return nothing for it.
namespace AppNotifications {

inline const QString toggleMiniRecorder = QStringLiteral("toggleMiniRecorder");
inline const QString dismissMiniRecorder = QStringLiteral("dismissMiniRecorder");
inline const QString didChangeModel = QStringLiteral("didChangeModel");
inline const QString transcriptionCreated = QStringLiteral("transcriptionCreated");
inline const QString transcriptionCompleted = QStringLiteral("transcriptionCompleted");
inline const QString audioDeviceSwitchRequired = QStringLiteral("audioDeviceSwitchRequired");
inline const QString navigateToDestination = QStringLiteral("navigateToDestination");
inline const QString showDictionarySheet = QStringLiteral("showDictionarySheet");
inline const QString resetFloatingRecorderPosition = QStringLiteral("resetFloatingRecorderPosition");
inline const QString downloadDefaultModel = QStringLiteral("downloadDefaultModel");
inline const QString selectTranscriptionInHistory = QStringLiteral("selectTranscriptionInHistory");
inline const QString showFeedbackPopover = QStringLiteral("showFeedbackPopover");

inline const QString modelNameKey = QStringLiteral("modelName");
inline const QString newDeviceIDKey = QStringLiteral("newDeviceID");
inline const QString destinationKey = QStringLiteral("destination");

// didChangeModel: user information "modelName".
Notification makeDidChangeModel(const QString& modelName);
std::optional<QString> changedModelName(const Notification& notification);

// audioDeviceSwitchRequired: user information "newDeviceID", an unsigned 32-bit device id.
Notification makeAudioDeviceSwitchRequired(quint32 deviceId);
std::optional<quint32> requiredDeviceId(const Notification& notification);

// navigateToDestination: some posters put the destination in user information "destination", others
// post it as the object; the reader prefers the user information.
Notification makeNavigateToDestination(const QString& destination);
Notification makeNavigateToDestinationObject(const QString& destination);
std::optional<QString> destination(const Notification& notification);

// showDictionarySheet: the text to add, as the object; anything but a text opens no sheet.
Notification makeShowDictionarySheet(const QString& text);
std::optional<QString> dictionarySheetText(const Notification& notification);

// selectTranscriptionInHistory: the entry's id as the object.
Notification makeSelectTranscriptionInHistory(const QUuid& transcriptionId);
std::optional<QUuid> transcriptionIdToSelect(const Notification& notification);

}  // namespace AppNotifications
