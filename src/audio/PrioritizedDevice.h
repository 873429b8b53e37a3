#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class UserDefaults;

// One entry of the user's microphone priority list.
struct PrioritizedDevice {
    // The list lives in the user defaults as UTF-8 JSON data: an array of {"id", "name", "priority"}.
    static constexpr const char* kDefaultsKey = "prioritizedDevices";

    QString id;           // the device's persistent unique identifier (the audio server's source name)
    QString name;         // display name, for showing and logging only
    qint64 priority = 0;  // lower is preferred; equal priorities keep list order

    friend bool operator==(const PrioritizedDevice&, const PrioritizedDevice&) = default;

    static QByteArray encodeList(const QList<PrioritizedDevice>& devices);
    // All or nothing: one entry with a missing key or a value of the wrong type rejects the whole
    // array. Keys beyond the three are ignored; a priority must be a whole number.
    static std::optional<QList<PrioritizedDevice>> decodeList(const QByteArray& json);

    // Nothing when the key is absent, not stored as data, or not a readable list.
    static std::optional<QList<PrioritizedDevice>> load(const UserDefaults& defaults);
    static void store(UserDefaults& defaults, const QList<PrioritizedDevice>& devices);
};
