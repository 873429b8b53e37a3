// Where the app sends the user when the microphone cannot be used: the desktop's sound settings, or,
// on a desktop without them, its own input settings in the main window.
#include "app/StandardDictationPeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(StandardDictationPeersMicrophoneTest, ARefusedMicrophoneOpensTheSoundSettingsOrElseTheWindowsInputSettings) {
    struct Case {
        const char* name;
        bool desktopHasSoundSettings;
        std::optional<QString> opened;
    };
    const Case cases[] = {
        {"a desktop with its sound settings", true, std::nullopt},
        {"a desktop without them", false, QStringLiteral("Audio Input")},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The programs on the PATH are the desktop's: an empty folder, or one with a sound settings tool.
        QTemporaryDir programs;
        if (c.desktopHasSoundSettings) {
            QFile tool(QDir(programs.path()).filePath(QStringLiteral("pavucontrol")));
            ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
            tool.write("#!/bin/sh\nexit 0\n");
            tool.close();
            tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", programs.path().toUtf8());
        std::optional<QString> opened;
        StandardDictationPeers::Shell shell;
        shell.openMainWindowOn = [&opened](const QString& destination) { opened = destination; };
        StandardDictationPeers peers(shell);
        peers.openMicrophoneSettings();
        qputenv("PATH", path);
        EXPECT_EQ(opened, c.opened);
    }
}

}  // namespace
