#pragma once

#include "core/DetectedApp.h"
#include "insertion/AppProfile.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>

#include <optional>

class ApplicationWorkspace;
class Clock;
class UserDefaults;

// Keeps the per-application overrides (stored in the settings under "AppProfiles" as one compact JSON
// object by identifier) and the list of applications the user has dictated into. The paste and the
// output filter ask it which setting applies to the application of a dictation. Main thread only.
//
// Entries are read one by one: an entry that cannot be read is reported and kept as it was, so a later
// save writes it back untouched instead of losing it (or the whole table) to one bad member.
class AppProfileManager : public QObject {
    Q_OBJECT

public:
    using DetectedApp = ::DetectedApp;

    static inline const QString kStorageKey = QStringLiteral("AppProfiles");

    AppProfileManager(UserDefaults& defaults, ApplicationWorkspace& workspace, Clock& clock, QObject* parent = nullptr);

    static AppProfileManager& shared();

    // By identifier.
    const QMap<QString, AppProfile>& profiles() const { return m_profiles; }
    // Sorted by display name, letter case aside.
    const QList<DetectedApp>& knownApps() const { return m_knownApps; }

    // The frontmost application, remembered among the known ones; nothing when there is none.
    std::optional<DetectedApp> captureCurrentApp();
    std::optional<AppProfile> profile(const QString& bundleID) const;

    bool effectiveTrailingSpace(const std::optional<QString>& bundleID) const;
    bool effectiveSmartInsert(const std::optional<QString>& bundleID) const;
    bool effectiveFillerRemoval(const std::optional<QString>& bundleID) const;
    // The application's prompt, else the general "TranscriptionPrompt".
    QString effectivePrompt(const std::optional<QString>& bundleID) const;

    void setProfile(const AppProfile& profile);
    void removeProfile(const QString& bundleID);
    // Clears every override of the application, keeping its entry; nothing when it has none.
    void resetProfile(const QString& bundleID);

Q_SIGNALS:
    void profilesChanged();
    void knownAppsChanged();

private:
    void loadProfiles();
    void saveProfiles();
    void seedKnownAppsFromProfiles();
    void sortKnownApps();

    UserDefaults& m_defaults;
    ApplicationWorkspace& m_workspace;
    Clock& m_clock;
    QMap<QString, AppProfile> m_profiles;
    // Entries that could not be read, as stored.
    QMap<QString, QJsonValue> m_unreadable;
    QList<DetectedApp> m_knownApps;
};
