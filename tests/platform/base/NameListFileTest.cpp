#include "platform/base/NameListFile.h"

#include "platform/base/FreeName.h"
#include "support/LogCapture.h"
#include "support/UnreachableFolder.h"
#include "support/Watchdog.h"
#include "support/WholeFile.h"
#include "support/WithoutFileOverride.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A list in a folder whose names cannot be looked at is a fault of the folder, said as such: the list
// returns at once (it used to search for ever for a free name to keep the file aside under), starts empty,
// writes nothing, and what the folder holds is there as it was once the fault is gone.
TEST(NameListFileTest, AFolderThatCannotBeLookedIntoIsAFaultNotATakenName) {
    for (const UnreachableFolder& fault : UnreachableFolder::all()) {
        SCOPED_TRACE(fault.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("records"));
        const QString path = folder + QStringLiteral("/.list");
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(writeWholeFile(path, QByteArrayLiteral("earlier\n")));
        }
        ASSERT_TRUE(fault.makeAt(folder));
        LogCapture log("com.quelvox.app.NameListFile");
        {
            const WithoutFileOverride asUser;
            const Watchdog watchdog(fault.name, std::chrono::seconds(20));
            NameListFile list(path);
            ASSERT_TRUE(list.setAside());
            EXPECT_TRUE(list.setAside()->keptAsPath.isEmpty());
            EXPECT_TRUE(list.setAside()->reason.contains(QString::fromLocal8Bit(std::strerror(fault.error))))
                << list.setAside()->reason.toStdString();
            EXPECT_TRUE(list.names().isEmpty());
            EXPECT_FALSE(list.insert(QStringLiteral("new"))) << "nothing is written this run";
            EXPECT_FALSE(list.remove(QStringLiteral("new")));
        }
        EXPECT_TRUE(log.contains(QStringLiteral("cannot be looked at"))) << log.warnings().join(u'\n').toStdString();
        UnreachableFolder::undoAt(folder);
        if (fault.kind == UnreachableFolder::Kind::permissionDenied) {
            EXPECT_EQ(bytesOf(path), QByteArrayLiteral("earlier\n"));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral(".list")});
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("records")});
    }
}

// A damaged list whose every name to keep it under is taken already (earlier copies, for this second and
// the next ones) is left where it is, whole, after a bounded search: never written over, never waited on.
TEST(NameListFileTest, ADamagedListWithEveryNameBesideItTakenStaysAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".list"));
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second < 3; ++second) {
        const QString base =
            path + QStringLiteral(".unusable-") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        ASSERT_TRUE(writeWholeFile(base, "earlier"));
        for (int counter = 2; counter <= FreeName::kMostTries; ++counter) {
            ASSERT_TRUE(writeWholeFile(base + u'-' + QString::number(counter), "earlier"));
        }
    }
    const QByteArray damaged("not\0a list", 10);
    ASSERT_TRUE(writeWholeFile(path, damaged));
    const qsizetype entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size();

    NameListFile list(path);

    ASSERT_TRUE(list.setAside());
    EXPECT_TRUE(list.setAside()->keptAsPath.isEmpty());
    EXPECT_FALSE(list.insert(QStringLiteral("new")));
    EXPECT_EQ(bytesOf(path), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), entries);
}

}  // namespace
