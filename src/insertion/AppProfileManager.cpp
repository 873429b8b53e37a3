#include "insertion/AppProfileManager.h"

#include "core/SettingsKeys.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/ApplicationWorkspace.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcAppProfiles, "AppProfileManager")

namespace {

// Applications known only from stored profiles were last used "never".
const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

}  // namespace

AppProfileManager::AppProfileManager(UserDefaults& defaults, ApplicationWorkspace& workspace, Clock& clock,
                                     QObject* parent)
    : QObject(parent), m_defaults(defaults), m_workspace(workspace), m_clock(clock) {
    loadProfiles();
    seedKnownAppsFromProfiles();
}

AppProfileManager& AppProfileManager::shared() {
    static AppProfileManager* manager =
        new AppProfileManager(UserDefaults::standard(), ApplicationWorkspace::shared(), Clock::system());
    return *manager;
}

void AppProfileManager::loadProfiles() {
    const QVariant stored = m_defaults.object(kStorageKey);
    if (stored.typeId() != QMetaType::QByteArray) {
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
    if (!document.isObject()) {
        qCWarning(lcAppProfiles).noquote()
            << "Failed to decode app profiles:"
            << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return;
    }
    const QJsonObject table = document.object();
    if (table.size() > UserDefaults::kMaxListEntries) {
        qCWarning(lcAppProfiles).noquote() << "Reading" << UserDefaults::kMaxListEntries << "of" << table.size()
                                           << "app profiles; the others are kept as they are";
    }
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // Profiles beyond the limit are written back untouched, like unreadable ones.
        if (m_profiles.size() + m_unreadable.size() >= UserDefaults::kMaxListEntries) {
            m_unreadable.insert(it.key(), it.value());
            continue;
        }
        const std::optional<AppProfile> profile =
            it.value().isObject() ? AppProfile::fromJson(it.value().toObject()) : std::nullopt;
        if (profile) {
            m_profiles.insert(it.key(), *profile);
        } else {
            qCWarning(lcAppProfiles).noquote()
                << "Failed to decode app profiles: the entry of" << it.key() << "is unreadable and is kept as it is";
            m_unreadable.insert(it.key(), it.value());
        }
    }
}

void AppProfileManager::saveProfiles() {
    QJsonObject table;
    for (auto it = m_unreadable.constBegin(); it != m_unreadable.constEnd(); ++it) {
        table.insert(it.key(), it.value());
    }
    for (auto it = m_profiles.constBegin(); it != m_profiles.constEnd(); ++it) {
        table.insert(it.key(), it.value().toJson());
    }
    m_defaults.setData(kStorageKey, QJsonDocument(table).toJson(QJsonDocument::Compact));
}

void AppProfileManager::sortKnownApps() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_knownApps.begin(), m_knownApps.end(), [&](const DetectedApp& a, const DetectedApp& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
}

void AppProfileManager::seedKnownAppsFromProfiles() {
    for (auto it = m_profiles.constBegin(); it != m_profiles.constEnd(); ++it) {
        if (const std::optional<InstalledApplication> installed = m_workspace.installedApplication(it.key())) {
            m_knownApps.append({it.key(), it.value().displayName, installed->icon, kDistantPast});
        }
    }
    sortKnownApps();
}

std::optional<DetectedApp> AppProfileManager::captureCurrentApp() {
    const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication();
    if (!frontmost || frontmost->bundleID.isEmpty()) {
        return std::nullopt;
    }
    const DetectedApp app{frontmost->bundleID,
                          frontmost->localizedName.isEmpty() ? frontmost->bundleID : frontmost->localizedName,
                          frontmost->icon, m_clock.wallNow()};
    const auto known = std::find_if(m_knownApps.begin(), m_knownApps.end(),
                                    [&](const DetectedApp& each) { return each.bundleID == app.bundleID; });
    if (known != m_knownApps.end()) {
        *known = app;  // refreshed in place, not re-sorted
    } else {
        m_knownApps.append(app);
        sortKnownApps();
    }
    Q_EMIT knownAppsChanged();
    qCDebug(lcAppProfiles).noquote() << "Captured app:" << app.displayName << "(" + app.bundleID + ")";
    return app;
}

std::optional<AppProfile> AppProfileManager::profile(const QString& bundleID) const {
    const auto found = m_profiles.constFind(bundleID);
    if (found == m_profiles.cend()) {
        return std::nullopt;
    }
    return found.value();
}

bool AppProfileManager::effectiveTrailingSpace(const std::optional<QString>& bundleID) const {
    if (bundleID) {
        if (const auto found = profile(*bundleID); found && found->appendTrailingSpace) {
            return *found->appendTrailingSpace;
        }
    }
    return m_defaults.boolValue(SettingsKeys::appendTrailingSpace, SettingsKeys::boolDefault(SettingsKeys::appendTrailingSpace));
}

bool AppProfileManager::effectiveSmartInsert(const std::optional<QString>& bundleID) const {
    if (bundleID) {
        if (const auto found = profile(*bundleID); found && found->smartInsertEnabled) {
            return *found->smartInsertEnabled;
        }
    }
    return true;
}

bool AppProfileManager::effectiveFillerRemoval(const std::optional<QString>& bundleID) const {
    if (bundleID) {
        if (const auto found = profile(*bundleID); found && found->removeFillerWords) {
            return *found->removeFillerWords;
        }
    }
    return m_defaults.boolValue(SettingsKeys::removeFillerWords, SettingsKeys::boolDefault(SettingsKeys::removeFillerWords));
}

QString AppProfileManager::effectivePrompt(const std::optional<QString>& bundleID) const {
    if (bundleID) {
        if (const auto found = profile(*bundleID); found && found->transcriptionPrompt) {
            return *found->transcriptionPrompt;
        }
    }
    return m_defaults.string(SettingsKeys::transcriptionPrompt, SettingsKeys::stringDefault(SettingsKeys::transcriptionPrompt));
}

void AppProfileManager::setProfile(const AppProfile& profile) {
    m_profiles.insert(profile.bundleID, profile);
    m_unreadable.remove(profile.bundleID);  // the user's new profile replaces what could not be read
    saveProfiles();
    Q_EMIT profilesChanged();
    qCInfo(lcAppProfiles).noquote() << "Saved profile for" << profile.displayName;
}

void AppProfileManager::removeProfile(const QString& bundleID) {
    if (m_profiles.remove(bundleID) + m_unreadable.remove(bundleID) == 0) {
        return;
    }
    saveProfiles();
    Q_EMIT profilesChanged();
}

void AppProfileManager::resetProfile(const QString& bundleID) {
    const auto found = m_profiles.find(bundleID);
    if (found == m_profiles.end()) {
        return;
    }
    found.value() = found.value().withoutOverrides();
    saveProfiles();
    Q_EMIT profilesChanged();
}
