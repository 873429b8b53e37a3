#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Per-application overrides of the dictation settings, keyed by the application's identifier. An absent
// flag means the general behaviour applies; the preset and the prompt are kept and edited but change
// nothing in a dictation.
struct AppProfile {
    QString bundleID;
    QString displayName;
    std::optional<QString> formattingPreset;
    std::optional<bool> appendTrailingSpace;
    std::optional<bool> smartInsertEnabled;
    std::optional<bool> removeFillerWords;
    std::optional<QString> transcriptionPrompt;

    friend bool operator==(const AppProfile&, const AppProfile&) = default;

    // Whether any of the five optional fields is present.
    bool hasOverrides() const;
    // The same application with no override at all.
    AppProfile withoutOverrides() const { return {bundleID, displayName, {}, {}, {}, {}, {}}; }

    // The stored JSON object: "bundleID" and "displayName" always, the others only when present.
    QJsonObject toJson() const;
    // Nothing when "bundleID" or "displayName" is missing or any known member has the wrong type (null
    // counts as absent); unknown members are ignored.
    static std::optional<AppProfile> fromJson(const QJsonObject& object);
};
