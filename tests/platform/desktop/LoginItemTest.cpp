#include "platform/desktop/LoginItem.h"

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
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Quel vox/quelvox\"\n"));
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
