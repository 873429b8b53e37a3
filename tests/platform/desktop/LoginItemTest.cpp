#include "platform/desktop/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LoginItem, ExecValueQuotesWhatDesktopEntriesWouldOtherwiseSplitOrExpand) {
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/quelvox", R"("/usr/bin/quelvox")"},
        {"/opt/My Apps/quelvox", R"("/opt/My Apps/quelvox")"},
        {R"(/tmp/a"b)", R"("/tmp/a\\"b")"},
        {"/tmp/$HOME`x`", R"("/tmp/\\$HOME\\`x\\`")"},
        {R"(/tmp/back\slash)", R"("/tmp/back\\\\slash")"},
        {"/tmp/100%", R"("/tmp/100%%")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoginItem::execValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
    }
}

TEST(LoginItem, EnableWritesAnAutostartEntryAndDisableRemovesIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/autostart"));
    LoginItem item(folder, QStringLiteral("/opt/Quel vox/quelvox"));
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    QFile entry(folder + QStringLiteral("/com.quelvox.app.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // Started at login, it says so: the program then stays in the tray.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Quel vox/quelvox\" --autostart\n"));
    entry.close();

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(entry.fileName()));
    EXPECT_TRUE(item.setEnabled(false));  // already off
}

TEST(LoginItem, AnEntryTheUserHidInTheDesktopSettingsCountsAsOff) {
    QTemporaryDir dir;
    LoginItem item(dir.path(), QStringLiteral("/usr/bin/quelvox"));
    ASSERT_TRUE(item.setEnabled(true));
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_FALSE(item.isEnabled());
}

TEST(LoginItem, AProgramPathWithLineBreaksIsRefused) {
    QTemporaryDir dir;
    LoginItem item(dir.path(), QStringLiteral("/tmp/x\nExec=/bin/evil"));
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

// An entry an earlier copy wrote started Quelvox as the user does (shown, focused): it gains the argument,
// and whatever else the user changed in it stays.
TEST(LoginItem, AnEarlierEntryGainsTheLoginArgumentAndKeepsTheRest) {
    struct Case {
        const char* name;
        QByteArray entry;  // empty: none
        bool updated;
        QByteArray after;
    };
    const QByteArray old =
        "[Desktop Entry]\nType=Application\nName=Quelvox\nExec=\"/usr/bin/quelvox\"\n"
        "X-GNOME-Autostart-Delay=5\n";
    const Case cases[] = {
        {"an earlier entry", old, true,
         "[Desktop Entry]\nType=Application\nName=Quelvox\nExec=\"/usr/bin/quelvox\" --autostart\n"
         "X-GNOME-Autostart-Delay=5\n"},
        {"already up to date", "[Desktop Entry]\nExec=\"/usr/bin/quelvox\" --autostart\n", false,
         "[Desktop Entry]\nExec=\"/usr/bin/quelvox\" --autostart\n"},
        {"turned off by the user: left alone", old + "Hidden=true\n", false, old + "Hidden=true\n"},
        {"an Exec of another group only", "[Desktop Entry]\nName=Quelvox\n[Desktop Action x]\nExec=/bin/x\n", false,
         "[Desktop Entry]\nName=Quelvox\n[Desktop Action x]\nExec=/bin/x\n"},
        {"no entry", QByteArray(), false, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LoginItem item(dir.path(), QStringLiteral("/usr/bin/quelvox"));
        if (!c.entry.isEmpty()) {
            QFile entry(item.entryPath());
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write(c.entry);
        }
        EXPECT_EQ(item.updateEntry(), c.updated);
        QFile entry(item.entryPath());
        EXPECT_EQ(entry.open(QIODevice::ReadOnly) ? entry.readAll() : QByteArray(), c.after);
    }
}

// The copy a user installed takes the entry over from any other program of Quelvox (the build tree they
// first ran, which they may delete), keeping its arguments and the user's lines; anything else the entry
// starts is the user's choice and stays.
TEST(LoginItem, AnInstalledCopyTakesTheEntryOverFromOtherProgramsOfQuelvoxOnly) {
    const QString self = QStringLiteral("/home/u/.local/opt/quelvox/current/bin/quelvox");
    const QByteArray selfExec = "Exec=\"/home/u/.local/opt/quelvox/current/bin/quelvox\"";
    struct Case {
        const char* name;
        LoginItem::Program program;
        QByteArray exec;  // the entry's Exec line before
        QByteArray after;  // and after (the same when the entry must stay)
    };
    const auto adopted = LoginItem::Program::adopted;
    const Case cases[] = {
        {"a build tree", adopted, "Exec=\"/home/u/src/quelvox/build/src/app/quelvox\" --autostart",
         selfExec + " --autostart"},
        {"an older entry of a build tree also gains the argument", adopted,
         "Exec=\"/home/u/src/quelvox/build/src/app/quelvox\"", selfExec + " --autostart"},
        {"the application program itself, unquoted", adopted, "Exec=/opt/old/bin/quelvox-app --autostart",
         selfExec + " --autostart"},
        {"a path with spaces and quotes", adopted, R"(Exec="/home/u/My \\"Apps\\"/quelvox" --autostart)",
         selfExec + " --autostart"},
        {"another version of this copy", adopted, "Exec=/home/u/.local/opt/quelvox/versions/3/bin/quelvox --autostart",
         selfExec + " --autostart"},
        {"already this program", adopted, selfExec + " --autostart", selfExec + " --autostart"},
        {"a script of the user's", adopted, "Exec=/home/u/bin/start-dictation --autostart",
         "Exec=/home/u/bin/start-dictation --autostart"},
        {"a program through env", adopted, "Exec=env LANG=C /opt/old/bin/quelvox --autostart",
         "Exec=env LANG=C /opt/old/bin/quelvox --autostart"},
        {"a bare name found through PATH", adopted, "Exec=quelvox --autostart", "Exec=quelvox --autostart"},
        {"an unterminated quote", adopted, "Exec=\"/opt/old/bin/quelvox --autostart",
         "Exec=\"/opt/old/bin/quelvox --autostart"},
        {"a copy that does not take over", LoginItem::Program::kept,
         "Exec=\"/home/u/src/quelvox/build/src/app/quelvox\" --autostart",
         "Exec=\"/home/u/src/quelvox/build/src/app/quelvox\" --autostart"},
    };
    const QByteArray before = "[Desktop Entry]\nType=Application\nName=Quelvox\n";
    const QByteArray userLines = "\nX-GNOME-Autostart-Delay=5\nName[de]=Quelvox Diktat\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LoginItem item(dir.path(), self);
        {
            QFile entry(item.entryPath());
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write(before + c.exec + userLines);
        }
        EXPECT_EQ(item.updateEntry(c.program), c.exec != c.after);
        QFile entry(item.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        EXPECT_EQ(entry.readAll(), before + c.after + userLines);
    }

    // An entry the user turned off is left as it is.
    QTemporaryDir dir;
    LoginItem item(dir.path(), self);
    const QByteArray hidden = before + "Exec=/opt/old/bin/quelvox --autostart\nHidden=true\n";
    {
        QFile entry(item.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(hidden);
    }
    EXPECT_FALSE(item.updateEntry(LoginItem::Program::adopted));
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), hidden);
}

// A change that cannot be made says why, in words the tray shows.
TEST(LoginItem, AChangeThatCannotBeMadeSaysWhy) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would go
    blocker.close();
    LoginItem unreachable(dir.filePath(QStringLiteral("config/autostart")), QStringLiteral("/usr/bin/quelvox"));
    const LoginItem::Change on = unreachable.setEnabled(true);
    EXPECT_FALSE(on);
    EXPECT_TRUE(on.problem.contains(dir.filePath(QStringLiteral("config/autostart")))) << on.problem.toStdString();

    LoginItem stuck(dir.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/quelvox"));
    ASSERT_TRUE(QDir().mkpath(stuck.entryPath() + QStringLiteral("/inside")));  // a folder where the entry is
    const LoginItem::Change off = stuck.setEnabled(false);
    EXPECT_FALSE(off);
    EXPECT_TRUE(off.problem.contains(stuck.entryPath())) << off.problem.toStdString();

    EXPECT_TRUE(LoginItem(dir.filePath(QStringLiteral("fine")), QStringLiteral("/usr/bin/quelvox")).setEnabled(true));
}
