#include "platform/desktop/Permissions.h"

#include "support/Eventually.h"
#include "support/ScopedEnvironmentVariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The way to the desktop's sound settings: the first installed program opens on its input page, and
// where none is installed nothing pretends to open.

namespace {

TEST(PermissionsTest, SoundSettingsOpenOnTheInputPageOrReportThatNoneAreInstalled) {
    QTemporaryDir bin;
    const QString answer = bin.filePath(QStringLiteral("arguments"));
    // The search path holds the stub alone: it names every other program by its full path.
    QFile stub(bin.filePath(QStringLiteral("pavucontrol")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                   .arg(answer)
                   .toUtf8());
    stub.close();
    ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    {
        const ScopedEnvironmentVariable path("PATH", QFile::encodeName(bin.path()));
        EXPECT_TRUE(Permissions::hasSoundSettings());
        EXPECT_TRUE(Permissions::openSoundSettings());
        ASSERT_TRUE(eventually([&] { return QFile::exists(answer); }));
        QFile arguments(answer);
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        EXPECT_EQ(arguments.readAll(), QByteArrayLiteral("--tab=4\n"));
    }

    // A search path with none of them (an unset PATH would fall back to the system's own folders).
    QTemporaryDir empty;
    const ScopedEnvironmentVariable none("PATH", QFile::encodeName(empty.path()));
    EXPECT_FALSE(Permissions::hasSoundSettings());
    EXPECT_FALSE(Permissions::openSoundSettings());
}

}  // namespace
