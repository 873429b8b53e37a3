// Every file dialog of the app opens in the home folder (or the Documents folder, for a file the user
// keeps, where there is one), never in the folder the app was started from, and then in the folder last
// used for the same purpose. The dialogs are the pages' own, answered as a user would.
#include "../TestViewEnvironment.h"
#include "support/FileDialogAnswer.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironmentVariable.h"
#include "ui/dictionary/WordReplacementView.h"
#include "ui/history/ExportFormat.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/settings/AudioPaneServices.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(FileDialogsTest, EachOpensAtHomeNotWhereTheAppStartedThenWhereItWasLastUsed) {
    TestViewEnvironment environment;
    struct Case {
        const char* name;
        std::function<void()> open;  // the page's own dialog
        const char* chosen;          // a file the user picks in it
        bool opens;                  // an existing file; else a new one, saved
        bool keptFile;               // Documents is where such a file goes, when there is one
    };
    const Case cases[] = {
        {"Import Custom Sound", [] { AudioPaneServices::standard().chooseSoundFiles(nullptr); }, "chime.wav", true,
         false},
        {"the dictionary's Import",
         [&environment] { WordReplacementView::Services::standard(environment.view()).chooseImportFile(nullptr); },
         "rules.json", true, true},
        {"the dictionary's Export",
         [&environment] {
             WordReplacementView::Services::standard(environment.view())
                 .chooseExportFile(nullptr, QStringLiteral("Quelvox Dictionary.json"));
         },
         "my rules.json", false, true},
        {"the history's Export",
         [&environment] {
             TranscriptionHistoryView::Services::standard(environment.view())
                 .chooseExportFile(nullptr, ExportFormat::txt);
         },
         "my history.txt", false, true},
    };
    QTemporaryDir startedIn;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home.path()));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ASSERT_FALSE(QFileInfo::exists(documents)) << "a new home has no Documents folder";
        {
            const FileDialogAnswer cancel;
            c.open();
            EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(home.path()).absolutePath());
        }
        if (c.keptFile) {
            ASSERT_TRUE(QDir().mkpath(documents));
            const FileDialogAnswer cancel;
            c.open();
            EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(documents).absolutePath());
        }
        // Where the user went for it the last time, also when it is Documents no longer.
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const QString chosen = QDir(elsewhere).filePath(QString::fromUtf8(c.chosen));
        if (c.opens) {
            QFile file(chosen);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        {
            const FileDialogAnswer choose(chosen);
            c.open();
            ASSERT_TRUE(choose.shownFolder().has_value());
        }
        const FileDialogAnswer cancel;
        c.open();
        EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(elsewhere).absolutePath());
    }
}

}  // namespace
