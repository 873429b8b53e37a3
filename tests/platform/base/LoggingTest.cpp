/*
 * Installs a message handler that gathers log output in g_captured, then checks that wrapped text
 * shows up only as its length. The handler is process-wide, so the previous one is put back before
 * the checks.
 */
#include "platform/base/Logging.h"

#include <QString>

#include <gtest/gtest.h>

QUELVOX_LOGGING_CATEGORY(lcLoggingTest, "LoggingTest")

namespace {
QString g_captured;
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_captured += QString::fromUtf8(context.category) + QStringLiteral(": ") + message + QStringLiteral("\n");
}
}  // namespace

TEST(Logging, PrivateTextLogsOnlyTheLength) {
    const QString dictated = QStringLiteral("my secret password is hunter2 😀");
    g_captured.clear();
    const auto previous = qInstallMessageHandler(capture);
    qCInfo(lcLoggingTest) << "pasting" << privateText(dictated);
    qCWarning(lcLoggingTest) << PrivateText(std::string_view("utf8 secret"));
    qInstallMessageHandler(previous);

    // The length counts UTF-16 units: 30 for the words and spaces, plus 2 for the emoji, makes 32.
    EXPECT_TRUE(g_captured.contains(QStringLiteral("com.quelvox.app.LoggingTest: pasting <private, 32 chars>")))
        << g_captured.toStdString();
    EXPECT_TRUE(g_captured.contains(QStringLiteral("<private, 11 chars>"))) << g_captured.toStdString();
    EXPECT_FALSE(g_captured.contains(QStringLiteral("secret")));
    EXPECT_FALSE(g_captured.contains(QStringLiteral("hunter2")));
}
