#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The app's settings and the bits of state it remembers, kept in one JSON file and rewritten atomically on
// every change, so a process that exits right after a set loses nothing.
//
// File format: a JSON object whose members are the stored keys. Bools, numbers, strings and string
// lists (arrays of strings) are plain JSON; the types JSON lacks are one-member objects:
//   {
//       "launchAtLogin": true,
//       "maxRecordingSeconds": 120,
//       "vocabulary": ["Quelvox", "Kubernetes"],
//       "windowGeometry": {"$data": "AdnQywADAAA..."},
//       "lastUpdateCheck": {"$date": "2024-03-01T09:15:02.250Z"}
//   }
// Dates are ISO 8601 in UTC with milliseconds. Members of any other shape (left by hand edits) are
// kept and written back untouched; the typed readers treat them as a wrong type.
//
// Reading: a stored value wins; while a key has no stored value its registered default applies;
// with neither, the reader's in-code fallback. A stored value of the wrong type for the reader reads
// as if it were absent. Numbers interconvert (a double reads as an integer truncated toward zero);
// bools are only JSON true/false; a string list is an array of strings only. A string list reads as
// its first kMaxListEntries strings, leaving out those longer than kMaxListValueLength (logged once
// per key); the file keeps the whole list.
//
// A file that cannot be read or parsed is moved aside to "<name>.corrupt-<yyyyMMdd-HHmmss>" (with "-2",
// "-3"... when that name is taken) and the store starts empty. If it cannot be moved aside, the store works in memory
// for the rest of the session and never writes over it. A missing file is a first run: the store starts empty and the
// file (and its folder) appear on the first change.
//
// Any thread may read; writers are normally on the main thread. Signals are emitted on the writer's
// thread, after the change is on disk.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // Far beyond what anyone keeps in a settings list, and small enough that every reader of one (the
    // filler words run once per entry on every dictation) stays quick whatever the file holds.
    static constexpr qsizetype kMaxListEntries = 10000;
    static constexpr qsizetype kMaxListValueLength = 1000;

    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);

    // The process's store at defaultFilePath(), created on first use; it lives on the main thread.
    static UserDefaults& standard();
    // $XDG_CONFIG_HOME/com.quelvox.app/defaults.json
    static QString defaultFilePath();

    QString filePath() const;

    // A settings file found unusable when the store was made: why, and where it was kept.
    struct SetAside {
        QString reason;
        // Its new name; empty when it could not be moved, and then changes are not saved this session.
        QString keptAsPath;
    };
    // What happened to an unusable file at start, for telling the user; nothing when it was fine or absent.
    std::optional<SetAside> setAside() const;

    // Merges into the registered defaults (a later registration of a key replaces the earlier one;
    // an invalid QVariant unregisters the key). Never written to the file and never signalled.
    void registerDefaults(const QVariantMap& defaults);

    // Whether a value is stored for the key; registered defaults do not count.
    bool contains(const QString& key) const;
    // The stored value, else the registered default, else an invalid QVariant. Integers come back as
    // qint64, string lists as QStringList, data as QByteArray and dates as QDateTime in UTC.
    QVariant object(const QString& key) const;

    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0.0) const;
    QString string(const QString& key, const QString& fallback = {}) const;
    QStringList stringList(const QString& key, const QStringList& fallback = {}) const;
    QByteArray data(const QString& key, const QByteArray& fallback = {}) const;
    std::optional<QDateTime> date(const QString& key, const std::optional<QDateTime>& fallback = std::nullopt) const;

    // Stores bool, any integer type that fits qint64, finite double/float, QString, QStringList (or a
    // QVariantList of strings only), QByteArray or QDateTime. An invalid QVariant or an invalid
    // QDateTime removes the key; any other type is refused with a warning and changes nothing.
    void set(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void setDate(const QString& key, const QDateTime& value);
    void remove(const QString& key);
    // Stores every value of the map as set() would, in one save of the file: a process killed meanwhile
    // leaves the file with all of them or with none. A value set() would refuse refuses the whole map.
    // valueChanged follows for each key whose value changed, after the save.
    void setValues(const QVariantMap& values);

    // Forgets every stored value and deletes the settings file, as when the app was never run; registered
    // defaults stay. Every key that had a value is signalled. From then on this store keeps changes in
    // memory only and never writes its file again: the process is about to end, and nothing it still
    // does may bring back what was erased. False when the file exists and could not be deleted.
    bool removePersistentDomain();

    // Calls `callback` after each change of `key` only, on `context`'s thread, for as long as
    // `context` lives (a null context ties the observation to this store).
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> callback);

Q_SIGNALS:
    // After a set or remove that changed the stored value; setting the same value again is silent.
    void valueChanged(const QString& key);

private:
    void load();
    void moveAside(const QString& reason);
    // Stores or, with nullopt, removes the key; saves and signals when that changed anything.
    void store(const QString& key, const std::optional<QJsonValue>& value);
    void storeAll(const std::vector<std::pair<QString, std::optional<QJsonValue>>>& changes);
    void write(const QByteArray& document);
    // Runs `decode` on the stored value, then on the registered default; nullopt when neither fits.
    template <typename T, typename Decode>
    std::optional<T> read(const QString& key, Decode decode) const;

    const QString m_filePath;

    // Held for a whole change and its save, so saves land in the order of the changes; readers never
    // wait for the disk. Taken before m_mutex, never while holding it.
    QMutex m_writeMutex;
    bool m_writeFailing = false;  // a failure is logged once until a save succeeds again

    mutable QMutex m_mutex;  // guards the members below
    QJsonObject m_values;
    QHash<QString, QJsonValue> m_defaults;
    bool m_mayWrite = true;  // false once a corrupt file could not be moved aside, or after removePersistentDomain()
    std::optional<SetAside> m_setAside;
    mutable QSet<QString> m_trimmedKeys;  // lists whose trimming was logged
};
