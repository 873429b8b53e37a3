#include "insertion/AppProfile.h"

#include <QJsonValue>

namespace {

const QString kBundleID = QStringLiteral("bundleID");
const QString kDisplayName = QStringLiteral("displayName");
const QString kFormattingPreset = QStringLiteral("formattingPreset");
const QString kAppendTrailingSpace = QStringLiteral("appendTrailingSpace");
const QString kSmartInsertEnabled = QStringLiteral("smartInsertEnabled");
const QString kRemoveFillerWords = QStringLiteral("removeFillerWords");
const QString kTranscriptionPrompt = QStringLiteral("transcriptionPrompt");

// Reads an optional member; false when it has the wrong type.
bool readText(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = value.toString();
    return true;
}

bool readFlag(const QJsonObject& object, const QString& key, std::optional<bool>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isBool()) {
        return false;
    }
    out = value.toBool();
    return true;
}

}  // namespace

bool AppProfile::hasOverrides() const {
    return formattingPreset || appendTrailingSpace || smartInsertEnabled || removeFillerWords || transcriptionPrompt;
}

QJsonObject AppProfile::toJson() const {
    QJsonObject object{{kBundleID, bundleID}, {kDisplayName, displayName}};
    if (formattingPreset) {
        object.insert(kFormattingPreset, *formattingPreset);
    }
    if (appendTrailingSpace) {
        object.insert(kAppendTrailingSpace, *appendTrailingSpace);
    }
    if (smartInsertEnabled) {
        object.insert(kSmartInsertEnabled, *smartInsertEnabled);
    }
    if (removeFillerWords) {
        object.insert(kRemoveFillerWords, *removeFillerWords);
    }
    if (transcriptionPrompt) {
        object.insert(kTranscriptionPrompt, *transcriptionPrompt);
    }
    return object;
}

std::optional<AppProfile> AppProfile::fromJson(const QJsonObject& object) {
    const QJsonValue bundleID = object.value(kBundleID);
    const QJsonValue displayName = object.value(kDisplayName);
    if (!bundleID.isString() || !displayName.isString()) {
        return std::nullopt;
    }
    AppProfile profile{bundleID.toString(), displayName.toString(), {}, {}, {}, {}, {}};
    if (!readText(object, kFormattingPreset, profile.formattingPreset) ||
        !readFlag(object, kAppendTrailingSpace, profile.appendTrailingSpace) ||
        !readFlag(object, kSmartInsertEnabled, profile.smartInsertEnabled) ||
        !readFlag(object, kRemoveFillerWords, profile.removeFillerWords) ||
        !readText(object, kTranscriptionPrompt, profile.transcriptionPrompt)) {
        return std::nullopt;
    }
    return profile;
}
