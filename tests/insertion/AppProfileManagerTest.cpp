#include "insertion/AppProfileManager.h"

#include "platform/base/UserDefaults.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Per-application overrides: which setting wins, what is stored under "AppProfiles", and the list of
// applications dictated into.

namespace {

class AppProfileManagerTest : public ::testing::Test {
protected:
    AppProfileManagerTest() : defaults(folder.filePath(QStringLiteral("defaults.json"))) {
        defaults.registerDefaults({{QStringLiteral("AppendTrailingSpace"), true},
                                   {QStringLiteral("RemoveFillerWords"), true},
                                   {QStringLiteral("TranscriptionPrompt"), QStringLiteral("General prompt.")}});
    }

    void store(const QByteArray& json) { defaults.setData(AppProfileManager::kStorageKey, json); }
    QJsonObject stored() const {
        return QJsonDocument::fromJson(defaults.data(AppProfileManager::kStorageKey)).object();
    }
    void install(const QString& id, const QString& name) {
        workspace.installed.insert(id, {id, name, QIcon(), QStringLiteral("/usr/share/applications/") + id});
    }
    QStringList knownNames(const AppProfileManager& manager) const {
        QStringList names;
        for (const DetectedApp& app : manager.knownApps()) {
            names << app.displayName;
        }
        return names;
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    FakeApplicationWorkspace workspace;
    FakeClock clock;
};

TEST_F(AppProfileManagerTest, EffectiveSettings) {
    AppProfileManager manager(defaults, workspace, clock);
    const QString mail = QStringLiteral("org.example.Mail");
    const QString chat = QStringLiteral("org.example.Chat");
    manager.setProfile({mail, QStringLiteral("Mail"), {}, {}, false, {}, {}});
    manager.setProfile({chat, QStringLiteral("Chat"), {}, false, {}, false, QStringLiteral("Chat prompt")});
    defaults.setBool(QStringLiteral("RemoveFillerWords"), false);

    struct Case {
        std::optional<QString> id;
        bool trailingSpace, smartInsert, fillerRemoval;
        QString prompt;
    };
    const Case cases[] = {
        {std::nullopt, true, true, false, QStringLiteral("General prompt.")},
        {QStringLiteral("org.example.Unknown"), true, true, false, QStringLiteral("General prompt.")},
        {mail, true, false, false, QStringLiteral("General prompt.")},  // only smart insert is overridden
        {chat, false, true, false, QStringLiteral("Chat prompt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(manager.effectiveTrailingSpace(c.id), c.trailingSpace);
        EXPECT_EQ(manager.effectiveSmartInsert(c.id), c.smartInsert);
        EXPECT_EQ(manager.effectiveFillerRemoval(c.id), c.fillerRemoval);
        EXPECT_EQ(manager.effectivePrompt(c.id), c.prompt);
    }
    // The general settings are read at each call.
    defaults.setBool(QStringLiteral("AppendTrailingSpace"), false);
    EXPECT_FALSE(manager.effectiveTrailingSpace(mail));
}

TEST_F(AppProfileManagerTest, StoresOnlyWhatIsSetAndResetKeepsTheEntry) {
    AppProfileManager manager(defaults, workspace, clock);
    const QString id = QStringLiteral("org.example.Mail");
    manager.resetProfile(id);
    EXPECT_FALSE(defaults.contains(AppProfileManager::kStorageKey));  // nothing stored for nothing

    manager.setProfile({id, QStringLiteral("Mail"), QStringLiteral("email"), true, false, {}, QString()});
    EXPECT_EQ(stored().value(id).toObject(), (QJsonObject{{QStringLiteral("bundleID"), id},
                                                          {QStringLiteral("displayName"), QStringLiteral("Mail")},
                                                          {QStringLiteral("formattingPreset"), QStringLiteral("email")},
                                                          {QStringLiteral("appendTrailingSpace"), true},
                                                          {QStringLiteral("smartInsertEnabled"), false},
                                                          {QStringLiteral("transcriptionPrompt"), QString()}}));
    EXPECT_FALSE(defaults.data(AppProfileManager::kStorageKey).contains('\n'));  // compact

    manager.resetProfile(id);
    EXPECT_EQ(stored().value(id).toObject(),
              (QJsonObject{{QStringLiteral("bundleID"), id}, {QStringLiteral("displayName"), QStringLiteral("Mail")}}));
    EXPECT_FALSE(manager.profile(id)->hasOverrides());

    AppProfileManager reloaded(defaults, workspace, clock);
    EXPECT_EQ(reloaded.profiles(), manager.profiles());
}

TEST_F(AppProfileManagerTest, AnUnreadableEntryIsKeptAndWrittenBackUntouched) {
    const QByteArray table = R"({
        "org.example.Good": {"bundleID": "org.example.Good", "displayName": "Good", "smartInsertEnabled": false,
                             "futureMember": 7, "removeFillerWords": null},
        "org.example.NoName": {"bundleID": "org.example.NoName", "smartInsertEnabled": true},
        "org.example.WrongType": {"bundleID": "org.example.WrongType", "displayName": "W", "appendTrailingSpace": "yes"},
        "org.example.NotAnObject": [1, 2]
    })";
    store(table);
    LogCapture log;
    AppProfileManager manager(defaults, workspace, clock);
    EXPECT_EQ(manager.profiles().keys(), QStringList{QStringLiteral("org.example.Good")});
    EXPECT_EQ(manager.profile(QStringLiteral("org.example.Good"))->smartInsertEnabled, false);
    EXPECT_EQ(manager.profile(QStringLiteral("org.example.Good"))->removeFillerWords, std::nullopt);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("Failed to decode app profiles")).size(), 3);

    manager.setProfile({QStringLiteral("org.example.New"), QStringLiteral("New"), {}, {}, {}, true, {}});
    const QJsonObject original = QJsonDocument::fromJson(table).object();
    const QJsonObject written = stored();
    for (const char* unreadable : {"org.example.NoName", "org.example.WrongType", "org.example.NotAnObject"}) {
        EXPECT_EQ(written.value(QLatin1String(unreadable)), original.value(QLatin1String(unreadable))) << unreadable;
    }
    EXPECT_TRUE(written.contains(QStringLiteral("org.example.Good")));
    EXPECT_TRUE(written.contains(QStringLiteral("org.example.New")));

    // A table that is no JSON object at all is reported and read as empty.
    store("not json");
    AppProfileManager broken(defaults, workspace, clock);
    EXPECT_TRUE(broken.profiles().isEmpty());
}

TEST_F(AppProfileManagerTest, KnownAppsComeFromInstalledProfilesAndRecordingStarts) {
    store(R"({"org.example.Zed": {"bundleID": "org.example.Zed", "displayName": "zed"},
              "org.example.Gone": {"bundleID": "org.example.Gone", "displayName": "Gone"},
              "org.example.Alpha": {"bundleID": "org.example.Alpha", "displayName": "Alpha"}})");
    install(QStringLiteral("org.example.Zed"), QStringLiteral("Zed Editor"));
    install(QStringLiteral("org.example.Alpha"), QStringLiteral("Alpha"));
    AppProfileManager manager(defaults, workspace, clock);
    // Not installed: not listed, but its profile still applies.
    ASSERT_EQ(knownNames(manager), (QStringList{QStringLiteral("Alpha"), QStringLiteral("zed")}));
    EXPECT_TRUE(manager.profile(QStringLiteral("org.example.Gone")));
    EXPECT_EQ(manager.knownApps().first().lastUsed.date().year(), 1);

    EXPECT_EQ(manager.captureCurrentApp(), std::nullopt);  // nothing frontmost
    workspace.frontmost = FakeApplicationWorkspace::app(QStringLiteral("org.example.Mid"), QStringLiteral("mid"));
    const auto captured = manager.captureCurrentApp();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->bundleID, QStringLiteral("org.example.Mid"));
    EXPECT_EQ(captured->lastUsed, clock.wallNow());
    EXPECT_EQ(knownNames(manager),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("mid"), QStringLiteral("zed")}));

    // The same application again: one entry, refreshed in place without sorting.
    clock.advanceSeconds(60);
    workspace.frontmost = FakeApplicationWorkspace::app(QStringLiteral("org.example.Alpha"), QStringLiteral("Zulu"));
    manager.captureCurrentApp();
    ASSERT_EQ(knownNames(manager), (QStringList{QStringLiteral("Zulu"), QStringLiteral("mid"), QStringLiteral("zed")}));
    EXPECT_EQ(manager.knownApps().first().lastUsed, clock.wallNow());
}

}  // namespace
