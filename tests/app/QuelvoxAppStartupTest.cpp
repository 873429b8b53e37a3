#include "app/QuelvoxApp.h"
#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/LoginItem.h"
#include "platform/store/ModelStore.h"
#include "support/SqliteProbe.h"
#include "support/WithoutFileOverride.h"
#include "ui/common/ConfirmationSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

struct Defaults {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

}  // namespace

TEST(QuelvoxAppStartup, RegisteredDefaultsApplyOnlyWhileNothingIsStored) {
    Defaults d;
    QuelvoxApp::registerDefaults(d.defaults);
    EXPECT_EQ(d.defaults.integer(QStringLiteral("TranscriptionRetentionDays")), 7);
    EXPECT_EQ(d.defaults.string(QStringLiteral("soundTheme")), QStringLiteral("Taps"));
    EXPECT_DOUBLE_EQ(d.defaults.doubleValue(QStringLiteral("soundVolume")), 1.0);
    EXPECT_FALSE(d.defaults.boolValue(QStringLiteral("NotchRecorderEnabled"), true));
    EXPECT_TRUE(d.defaults.boolValue(QStringLiteral("RemoveFillerWords")));
    EXPECT_EQ(d.defaults.string(QStringLiteral("TranscriptionPrompt")),
              QStringLiteral("Proper punctuation and capitalization."));
    EXPECT_EQ(d.defaults.string(QStringLiteral("LocalPolishBackend")), QStringLiteral("server"));
    EXPECT_FALSE(d.defaults.contains(QStringLiteral("soundTheme")));  // nothing written

    d.defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), 30);
    d.defaults.setBool(QStringLiteral("NotchRecorderEnabled"), true);
    EXPECT_EQ(d.defaults.integer(QStringLiteral("TranscriptionRetentionDays")), 30);
    EXPECT_TRUE(d.defaults.boolValue(QStringLiteral("NotchRecorderEnabled")));
}

TEST(QuelvoxAppStartup, TheStartRegistersExactlyTheSettingsTablesRegisteredRowsWithTheTablesValues) {
    Defaults d;
    QuelvoxApp::registerDefaults(d.defaults);
    for (const SettingsKey& row : SettingsKeys::table()) {
        SCOPED_TRACE(row.name.toStdString());
        if (row.registeredAtStart) {
            EXPECT_EQ(d.defaults.object(row.name), row.defaultValue);
        } else {
            EXPECT_FALSE(d.defaults.object(row.name).isValid()) << "left to the readers' fallback";
        }
    }
}

TEST(QuelvoxAppStartup, LegacyRecorderTypeMigration) {
    struct Case {
        QVariant recorderType;  // invalid: absent
        QVariant migrated;      // invalid: absent
        bool expectMigration;
        bool floating, notch, menuBar;
    };
    const Case cases[] = {
        {QStringLiteral("notch"), {}, true, false, true, false},
        {QStringLiteral("mini"), {}, true, true, false, false},
        {QStringLiteral("menuBar"), {}, true, false, false, true},
        {QStringLiteral("Notch"), {}, true, false, false, false},  // exact comparison
        {QStringLiteral("notch"), true, false, false, false, false},
        {{}, {}, false, false, false, false},
        {42, {}, false, false, false, false},  // not a string: left alone
    };
    for (const auto& c : cases) {
        Defaults d;
        if (c.recorderType.isValid()) {
            d.defaults.set(QStringLiteral("RecorderType"), c.recorderType);
        }
        if (c.migrated.isValid()) {
            d.defaults.set(QStringLiteral("RecorderTypeMigrated"), c.migrated);
        }
        QuelvoxApp::migrateRecorderType(d.defaults);
        const std::string label = c.recorderType.toString().toStdString();
        if (c.expectMigration) {
            EXPECT_EQ(d.defaults.object(QStringLiteral("FloatingRecorderEnabled")), QVariant(c.floating)) << label;
            EXPECT_EQ(d.defaults.object(QStringLiteral("NotchRecorderEnabled")), QVariant(c.notch)) << label;
            EXPECT_EQ(d.defaults.object(QStringLiteral("MenuBarRecorderEnabled")), QVariant(c.menuBar)) << label;
            EXPECT_TRUE(d.defaults.boolValue(QStringLiteral("RecorderTypeMigrated"))) << label;
            EXPECT_FALSE(d.defaults.contains(QStringLiteral("RecorderType"))) << label;
        } else {
            EXPECT_EQ(d.defaults.contains(QStringLiteral("RecorderType")), c.recorderType.isValid()) << label;
            EXPECT_FALSE(d.defaults.contains(QStringLiteral("FloatingRecorderEnabled"))) << label;
            EXPECT_FALSE(d.defaults.contains(QStringLiteral("NotchRecorderEnabled"))) << label;
        }
    }
}

TEST(QuelvoxAppStartup, LaunchAtLoginIsSwitchedOnOncePerAccount) {
    Defaults d;
    QTemporaryDir config;
    LoginItem item(config.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/quelvox"));

    QuelvoxApp::enableLoginItemOnFirstRun(d.defaults, item);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(d.defaults.boolValue(QStringLiteral("hasSetInitialDefaults")));

    // The user turns it off: later launches leave it off.
    ASSERT_TRUE(item.setEnabled(false));
    QuelvoxApp::enableLoginItemOnFirstRun(d.defaults, item);
    EXPECT_FALSE(item.isEnabled());

    d.defaults.remove(QStringLiteral("hasSetInitialDefaults"));
    QuelvoxApp::enableLoginItemOnFirstRun(d.defaults, item);
    EXPECT_TRUE(item.isEnabled());
}

TEST(QuelvoxAppStartup, DefaultRecorderShortcutOnlyWhereNoneIsStored) {
    struct Case {
        QString stored;  // empty: nothing stored
        QString expected;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Alt+/")},
        {QStringLiteral("Ctrl+Shift+D"), QStringLiteral("Ctrl+Shift+D")},
        {QStringLiteral("not a shortcut, , ,"), QStringLiteral("Alt+/")},
    };
    for (const auto& c : cases) {
        Defaults d;
        GlobalShortcuts shortcuts(d.defaults);
        if (!c.stored.isEmpty()) {
            d.defaults.setString(GlobalShortcuts::settingsKey(QStringLiteral("toggleMiniRecorder")), c.stored);
        }
        QuelvoxApp::storeDefaultRecorderShortcut(shortcuts);
        EXPECT_EQ(d.defaults.string(GlobalShortcuts::settingsKey(QStringLiteral("toggleMiniRecorder"))), c.expected);
    }
}

TEST(QuelvoxAppStartup, AFreshStoreIsCreatedWithTheExactColumns) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/com.quelvox.app"));
    auto opening = QuelvoxApp::openDataStore(folder);
    ASSERT_EQ(opening.mode, DataStoreOpening::Mode::normal);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/default.store")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/default.store-wal")));

    SqliteProbe probe(folder + QStringLiteral("/default.store"));
    EXPECT_EQ(probe.columnNames(QStringLiteral("Transcription")),
              (QStringList{QStringLiteral("Z_PK"), QStringLiteral("id"), QStringLiteral("text"),
                           QStringLiteral("timestamp"), QStringLiteral("duration"), QStringLiteral("audioFileURL"),
                           QStringLiteral("transcriptionModelName"), QStringLiteral("transcriptionDuration"),
                           QStringLiteral("transcriptionStatus"), QStringLiteral("qualityRating")}));
    EXPECT_EQ(probe.columnNames(QStringLiteral("WordReplacement")),
              (QStringList{QStringLiteral("Z_PK"), QStringLiteral("id"), QStringLiteral("originalText"),
                           QStringLiteral("replacementText"), QStringLiteral("dateAdded"), QStringLiteral("isEnabled"),
                           QStringLiteral("sourceRaw")}));
}

TEST(QuelvoxAppStartup, AStoreThatCannotBeOpenedAtAllFallsBackToMemory) {
    QTemporaryDir dir;
    // A folder where the store file should be: it can neither be opened nor deleted.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("default.store/inside"))));
    auto opening = QuelvoxApp::openDataStore(dir.path());
    ASSERT_EQ(opening.mode, DataStoreOpening::Mode::inMemory);
    EXPECT_EQ(opening.cause, DataStoreOpening::Cause::notAFile);
    ASSERT_TRUE(opening.store);
    EXPECT_TRUE(opening.store->path().isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("default.store/inside"))).isDir());
}

TEST(QuelvoxAppStartup, WhenEvenMemoryFailsTheAlertNamesTheError) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("default.store"))));
    DataStoreOpener::Options options;
    options.openInMemory = [](const ModelSchema&) {
        return ModelResult<std::unique_ptr<ModelStore>>(
            ModelError{ModelError::Kind::openFailed, QStringLiteral("out of memory"), 7});
    };
    auto opening = QuelvoxApp::openDataStore(dir.path(), options);
    EXPECT_EQ(opening.mode, DataStoreOpening::Mode::failed);
    EXPECT_FALSE(opening.store);
    EXPECT_EQ(QuelvoxApp::unableToStartText(opening.error.description),
              QStringLiteral("Quelvox could not initialize its data store. Please try reinstalling the app.\n\n"
                             "Error: out of memory"));
}

// A settings file that cannot be read is told on screen (where it now is, that the defaults are in use)
// before anything else happens: the window, the first-run wizard and its download wait for the answer.
TEST(QuelvoxAppStartup, AnUnreadableSettingsFileIsToldBeforeTheWindowShows) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool folderReadOnly;
        const char* told;
    };
    const Case cases[] = {
        {"cut in half", QByteArrayLiteral("{\"hasCompletedOnboarding\": tr"), false,
         "kept, unchanged, as \u201Cdefaults.json.corrupt-"},
        {"empty", QByteArray(), false, "kept, unchanged, as \u201Cdefaults.json.corrupt-"},
        {"unreadable where it cannot be moved", QByteArrayLiteral("\x89PNG\x01"), true,
         "\u201Cdefaults.json\u201D has not been changed, and changes to your settings are kept only until you quit "
         "Quelvox."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("com.quelvox.app"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("defaults.json"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        std::optional<WithoutFileOverride> asUser;
        if (c.folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            asUser.emplace();
        }
        const UserDefaults defaults(file);
        int continued = 0;
        QPointer<ConfirmationSheet> box =
            QuelvoxApp::tellAboutUnreadableSettings(defaults, [&continued] { ++continued; });
        asUser.reset();
        ::chmod(QFile::encodeName(folder).constData(), 0755);

        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(continued, 0) << "nothing goes on before the user knows";
        EXPECT_EQ(box->title(), QStringLiteral("Quelvox could not read your settings"));
        const QString text = box->message();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder))) << text.toStdString();
        // The defaults leave the setup guide to come: the user is told why it shows again.
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Your settings are back to their defaults, and the setup guide "
                                           "will help you set Quelvox up again.")))
            << text.toStdString();
        // Escape closes it as OK does: a notice that cannot be closed would hold up a quit.
        QTest::keyClick(box.data(), Qt::Key_Escape);
        EXPECT_EQ(continued, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
    }

    // A file read as usual, or none yet: straight on, no dialog.
    QTemporaryDir dir;
    const UserDefaults fresh(dir.filePath(QStringLiteral("defaults.json")));
    int continued = 0;
    EXPECT_EQ(QuelvoxApp::tellAboutUnreadableSettings(fresh, [&continued] { ++continued; }), nullptr);
    EXPECT_EQ(continued, 1);
}
