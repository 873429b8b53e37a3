/*
 * Drives the reset from the advanced settings page through its confirmation and judges the outcome
 * by what is left on disk. The fixture fills a temporary home with files of ours and of others,
 * and opens an environment on it; m_relauncher records relaunches instead of starting a copy.
 * Opening the alert and answering it are separate steps, so each test can look at the sheet or
 * prepare the relauncher in between. The erase is awaited through m_relauncher.calls or the
 * failure notice, since it may not be finished when the answer returns. A last test without the
 * fixture checks the path rule alone.
 */
#include "SettingsPageFixture.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/store/ModelContext.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/IndicatorCard.h"
#include "ui/onboarding/IndicatorsStep.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/RecordingKeyStep.h"
#include "ui/onboarding/VoiceShortcutsStep.h"
#include "ui/settings/FactoryReset.h"
#include "ui/settings/FactoryResetSection.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

// Erase Everything on a home of its own: the settings file and our data folder go, nothing else of the
// user's (a foreign store beside our folder, the custom cue sounds, an export, the autostart entry), then
// one relaunch; nothing the still-running copy does afterwards brings a file back.

namespace {

// Creates missing parent folders first, so callers can name any depth. A failed ASSERT here leaves
// only this helper: the caller runs on, with the test already marked as failed.
void writeFile(const QString& path, const QByteArray& bytes = QByteArrayLiteral("x")) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A home that looks used: settings, one transcription, a model and a recording of ours, plus
// neighbours that must survive. Tests compare files() lists taken before and after an action.
class FactoryResetTest : public SettingsPageFixture {
protected:
    // Does not call the base SetUp: the environment, the profiles and the updater are made here,
    // so that the settings file and the data folder lie under m_home and not elsewhere.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        QDir().mkpath(ourFolder());
        writeFile(path("data/com.quelvox.app/WhisperModels/ggml-base.en.bin"));
        writeFile(path("data/com.quelvox.app/Recordings/3F2A.wav"));
        // Names at the top of the shared data folder that any program may own.
        writeFile(path("data/default.store"), QByteArrayLiteral("another program's store"));
        writeFile(path("data/default.store-wal"));
        writeFile(path("data/Quelvox/CustomSounds/chime.wav"));
        writeFile(path("exports/history.txt"));
        writeFile(path("config/autostart/com.quelvox.app.desktop"));

        m_env = std::make_unique<TestViewEnvironment>(TestViewEnvironment::Home{
            .defaultsFile = path("config/com.quelvox.app/defaults.json"), .applicationFolder = ourFolder()});
        m_env->hotkeys();
        m_env->menuBarManager();
        m_profiles = std::make_unique<AppProfileManager>(m_env->defaults(), m_workspace, m_env->clock());
        makeUpdater();
        // Settings that differ from a fresh start. The wizard test later needs the onboarding key
        // to be gone, which proves something only because it was set here.
        m_env->defaults().setBool(SettingsKeys::hasCompletedOnboarding, true);
        m_env->defaults().setInteger(QStringLiteral("CumulativeStats.totalWords"), 99);
        // One saved row gives the store real content; after the erase a new environment on the
        // same folder must fetch an empty history.
        m_env->context().insert(std::make_unique<Transcription>(QStringLiteral("kept until the erase"), 2.0,
                                                                std::nullopt, TranscriptionStatus::complete));
        ASSERT_TRUE(m_env->context().save());
        // The list is taken inside the relaunch call itself. Read after the wait, it could not
        // tell an erase that finished before the relaunch from one that finished shortly after it.
        m_relauncher.onRelaunch = [this] { m_filesAtRelaunch = files(); };
    }

    QString path(const char* relative) const { return m_home.filePath(QString::fromUtf8(relative)); }
    QString ourFolder() const { return path("data/com.quelvox.app"); }
    QString settingsFile() const { return path("config/com.quelvox.app/defaults.json"); }

    // Every file under the home, relative to it.
    QStringList files() const {
        QStringList found;
        // Hidden files count too, so a leftover dot file shows up. Folders are not listed: an
        // emptied folder that still stands would go unnoticed, which is why the tests check
        // ourFolder() separately.
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << QDir(m_home.path()).relativeFilePath(it.next());
        }
        // The iterator promises no order, and the lists are compared element by element.
        found.sort();
        return found;
    }

    // Leaves the confirmation open: the caller has to answer it. Its ASSERTs end only this helper,
    // so callers assert again on what they need from the alert.
    void chooseResetEverything() {
        SettingsView& page = openPage(SettingsTab::advanced);
        auto* section = page.findChild<FactoryResetSection*>(QStringLiteral("reset"));
        ASSERT_NE(section, nullptr);
        section->resetButton()->click();
        ConfirmationSheet* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("Reset App"));
        EXPECT_EQ(alert->message(),
                  QStringLiteral("This will erase all settings, transcription history, downloaded models, and audio "
                                 "files. The app will restart with the onboarding guide. This cannot be undone."));
    }

    QTemporaryDir m_home;
    QStringList m_filesAtRelaunch;
};

TEST_F(FactoryResetTest, EraseEverythingRemovesOnlyTheSettingsAndOurFolderThenRelaunchesOnce) {
    // Written in the order files() sorts, by character code: "data/Quelvox" stands before
    // "data/default.store" because a capital Q comes before a small d. A new entry has to go in at
    // its sorted place.
    const QStringList kept = {
        QStringLiteral("config/autostart/com.quelvox.app.desktop"),
        QStringLiteral("data/Quelvox/CustomSounds/chime.wav"),
        QStringLiteral("data/default.store"),
        QStringLiteral("data/default.store-wal"),
        QStringLiteral("exports/history.txt"),
    };
    // Without this check, a settings file that was never written would pass as an erased one.
    ASSERT_TRUE(QFile::exists(settingsFile()));
    chooseResetEverything();
    ASSERT_TRUE(answerAlert(QStringLiteral("Reset Everything")));
    ASSERT_TRUE(waitUntil([&] { return m_relauncher.calls > 0; }));

    EXPECT_EQ(m_relauncher.calls, 1);
    EXPECT_EQ(m_filesAtRelaunch, kept) << "everything is erased before the new copy starts";
    EXPECT_FALSE(QFileInfo::exists(ourFolder()));
    EXPECT_EQ(m_statisticsResets, 1);
    EXPECT_EQ(m_quits, 0) << "the relauncher quits once the new copy started";

    // This copy lives on until it quits: what it still does reaches neither the settings file nor our folder.
    m_env->defaults().setBool(SettingsKeys::hasCompletedOnboarding, true);
    m_env->state().setFloatingRecorderEnabled(false);
    m_env->context().insert(
        std::make_unique<Transcription>(QStringLiteral("too late"), 1.0, std::nullopt, TranscriptionStatus::complete));
    // The save has to report failure, not quietly build a new store in the removed folder.
    EXPECT_FALSE(m_env->context().save());
    // Gives delayed writes 50 ms to happen, so that a file brought back late is still caught by
    // the list below.
    runEventLoop(50);
    EXPECT_EQ(files(), kept);
}

// The copy the erase starts finds nothing of the old one: its window shows the first-run wizard at its
// first step, and every step shows what a fresh installation has (the registered defaults), not what the
// erased settings held.
TEST_F(FactoryResetTest, TheFirstStartAfterTheEraseShowsTheWizardWithDefaultSettings) {
    // Each value is the opposite of what the wizard must show later: right shift against right
    // control, the floating recorder off against a ticked card, the notch recorder on against an
    // unticked strip card. A setting that survived the erase would therefore be seen.
    m_env->hotkeys().setSelectedHotkey1(HotkeyOption::rightShift);
    m_env->state().setFloatingRecorderEnabled(false);
    m_env->state().setNotchRecorderEnabled(true);
    chooseResetEverything();
    ASSERT_TRUE(answerAlert(QStringLiteral("Reset Everything")));
    ASSERT_TRUE(waitUntil([&] { return m_relauncher.calls > 0; }));

    // The new copy, as a start makes it: its data folder first, then the settings, store and window.
    ASSERT_TRUE(QDir().mkpath(ourFolder()));
    // Uses the same two paths as m_env, which is still alive, so anything the old copy left or
    // wrote back would be read here.
    TestViewEnvironment fresh(
        TestViewEnvironment::Home{.defaultsFile = settingsFile(), .applicationFolder = ourFolder()});
    fresh.hotkeys();
    MainWindow window(fresh.view());
    window.resize(950, 730);
    window.show();
    QCoreApplication::processEvents();
    OnboardingView* wizard = window.onboardingView();
    ASSERT_NE(wizard, nullptr) << "the wizard, not the main content";
    OnboardingModel& model = wizard->model();
    EXPECT_EQ(model.currentStep(), OnboardingModel::welcome);
    EXPECT_TRUE(fresh.context().fetch<Transcription>().value().empty()) << "no history";

    // Only moves forward, so steps must be asked for in ascending order. For a step already passed
    // the loop does not run and the current page comes back, which the qobject_cast at the call
    // turns into null.
    const auto goTo = [&](int step) {
        while (model.currentStep() < step) {
            model.goForward();
        }
        return wizard->page();
    };
    auto* keyStep = qobject_cast<RecordingKeyStep*>(goTo(OnboardingModel::recordingKey));
    ASSERT_NE(keyStep, nullptr);
    EXPECT_EQ(keyStep->keycap()->option(), HotkeyOption::rightControl);
    EXPECT_EQ(keyStep->picker()->currentText(), HotkeyOptions::displayName(HotkeyOption::rightControl));
    auto* indicators = qobject_cast<IndicatorsStep*>(goTo(OnboardingModel::indicators));
    ASSERT_NE(indicators, nullptr);
    EXPECT_TRUE(indicators->floatingCard()->toggle()->isChecked());
    EXPECT_TRUE(indicators->trayCard()->toggle()->isChecked());
    EXPECT_FALSE(indicators->stripCard()->toggle()->isChecked());
    auto* shortcuts = qobject_cast<VoiceShortcutsStep*>(goTo(OnboardingModel::shortcuts));
    ASSERT_NE(shortcuts, nullptr);
    for (int field = 0; field < 3; ++field) {
        EXPECT_TRUE(shortcuts->field(field)->text().isEmpty()) << field;
    }
    // Asks whether the key exists, not whether it is false: walking through the steps must not
    // store anything under it before the wizard is finished.
    EXPECT_FALSE(fresh.defaults().contains(SettingsKeys::hasCompletedOnboarding));
}

// One look for an action that destroys: Reset Everything on the page is drawn as the confirmation's own
// Reset Everything is, red words on the plain plate, in either appearance.
TEST_F(FactoryResetTest, ResetEverythingLooksAsTheActionOfItsConfirmationDoes) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        // The look is applied before the page is opened, so the button and the sheet are both
        // created under it.
        Appearance::apply(QString::fromLatin1(look));
        chooseResetEverything();
        ConfirmationSheet* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        QPushButton* onPage = m_page->findChild<FactoryResetSection*>(QStringLiteral("reset"))->resetButton();
        QPushButton* inAlert = alert->actionButton();
        // Looked up anew in each pass from the button's own palette, so the expected red is the
        // one for the current look.
        const QColor red = QVColors::hue(QVColors::Hue::red, onPage->palette());
        for (const QPushButton* button : {onPage, inAlert}) {
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), red) << button->text().toStdString();
        }
        // Samples one pixel near the left edge at half height, to get the button's background and
        // not its words.
        const auto plate = [](QPushButton* button) {
            const QImage image = button->grab().toImage();
            return image.pixelColor(4, image.height() / 2);
        };
        const QColor page = plate(onPage);
        const QColor sheet = plate(inAlert);
        // Adds up the differences of the three channels, which leaves room for slight drawing
        // differences: 250,250,250 against 248,248,248 gives 6 and passes, against 247,247,247 it
        // gives 9 and fails.
        EXPECT_LE(std::abs(page.red() - sheet.red()) + std::abs(page.green() - sheet.green()) +
                      std::abs(page.blue() - sheet.blue()),
                  6)
            << page.name().toStdString() << " against " << sheet.name().toStdString();
        // Closes this pass's sheet without erasing, so the next pass starts with the home intact
        // and finds its own alert.
        ASSERT_TRUE(answerAlert(QStringLiteral("Cancel")));
    }
    // The look is set by a static call, not through the fixture, so the test itself ends on light.
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(FactoryResetTest, CancelChangesNothing) {
    const QStringList before = files();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // lambda that returns one.
    const QByteArray settings = [&] {
        QFile file(settingsFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    chooseResetEverything();
    ASSERT_TRUE(answerAlert(QStringLiteral("Cancel")));
    runEventLoop(50);
    EXPECT_EQ(files(), before);
    // The bytes are compared as well, since the file list would not show a settings file that was
    // rewritten in place.
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
    EXPECT_EQ(m_relauncher.calls, 0);
    EXPECT_EQ(m_statisticsResets, 0);
    // The counterpart of the erase test, where the same call must fail: after Cancel the store
    // still takes writes.
    EXPECT_TRUE(m_env->context().save());
}

TEST_F(FactoryResetTest, ACopyThatCannotStartIsToldAndThisOneQuitsAfterTheUserReadIt) {
    m_relauncher.refuse = true;
    chooseResetEverything();
    ASSERT_TRUE(answerAlert(QStringLiteral("Reset Everything")));
    // Waits for the words of the notice and not just for an open alert, so the confirmation
    // answered a moment ago cannot be taken for it.
    ASSERT_TRUE(waitUntil([&] {
        ConfirmationSheet* notice = openAlert();
        return notice != nullptr && notice->message().startsWith(QLatin1String("Quelvox was reset"));
    }));
    EXPECT_EQ(openAlert()->message(), QStringLiteral("Quelvox was reset but could not restart. Please open it again."));
    // The erase is complete although the relaunch failed: a refused start does not bring the data
    // back.
    EXPECT_FALSE(QFileInfo::exists(ourFolder()));
    EXPECT_EQ(m_quits, 0) << "not before the user has seen why";
    ASSERT_TRUE(answerAlert(QStringLiteral("OK")));
    EXPECT_EQ(m_quits, 1);
}

// A folder that passes this check may be deleted with all it holds, so the cases lean towards
// refusal. A trailing slash is accepted; the parent folder, the root, an empty path, a relative
// path with the right name and an absolute one with another name are not.
TEST(FactoryResetFolder, OnlyAnAbsoluteFolderNamedAfterTheAppIsRemovedWhole) {
    struct Case {
        const char* folder;
        bool removable;
    };
    const Case cases[] = {
        {"/home/ada/.local/share/com.quelvox.app", true},
        {"/home/ada/.local/share/com.quelvox.app/", true},
        {"/home/ada/.local/share", false},
        {"", false},
        {"/", false},
        {"com.quelvox.app", false},
        {"/home/ada/.local/share/Quelvox", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FactoryReset::isOwnDataFolder(QString::fromUtf8(c.folder)), c.removable) << c.folder;
    }
}

}  // namespace
