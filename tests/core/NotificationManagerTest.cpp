/*
 * Checks how long a note stays visible, what remains of it afterwards and what is logged about it.
 * Time comes from a FakeClock that moves when a test calls advance, so ends can be checked to the
 * millisecond without waiting. The clock is declared before the manager in each test and therefore
 * outlives it.
 */
#include "core/NotificationManager.h"
#include "support/FakeClock.h"

#include <QString>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(NotificationManager, SecondNoteRestartsTheTimerAndOnlyTheNewestHides) {
    FakeClock clock;
    NotificationManager manager(clock);
    manager.showNotification(QStringLiteral("First"), NotificationType::info, 3);
    clock.advance(1s);
    manager.showNotification(QStringLiteral("Second"), NotificationType::warning, 3);

    // The clock now stands at 3.5 s. The first note would have ended at 3 s, the second ends at 1
    // + 3 = 4 s, so it is still visible at 3.999 s and gone at exactly 4 s.
    clock.advance(2500ms);  // past the first note's end
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(manager.currentTitle(), QStringLiteral("Second"));

    clock.advance(499ms);
    EXPECT_TRUE(manager.isVisible());
    clock.advance(1ms);  // 3 s after the second note, 4 s after the first
    EXPECT_FALSE(manager.isVisible());
}

TEST(NotificationManager, ExpiredNoteKeepsTitleAndType) {
    FakeClock clock;
    NotificationManager manager(clock);
    EXPECT_FALSE(manager.currentTitle().has_value());
    EXPECT_FALSE(manager.isVisible());

    manager.showNotification(QStringLiteral("Transcription failed"), NotificationType::error, 4);
    EXPECT_TRUE(manager.isVisible());
    clock.advance(4s);

    EXPECT_FALSE(manager.isVisible());
    // Expiry changes visibility but not the content, so a title being present does not mean that a
    // note is showing; ask isVisible for that.
    EXPECT_EQ(manager.currentTitle(), QStringLiteral("Transcription failed"));
    EXPECT_EQ(manager.currentType(), NotificationType::error);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(NotificationManager, DismissHidesAtOnceAndTheOldTimerStaysQuiet) {
    FakeClock clock;
    NotificationManager manager(clock);
    manager.showNotification(QStringLiteral("One"), NotificationType::info, 3);
    manager.dismiss();
    EXPECT_FALSE(manager.isVisible());

    manager.showNotification(QStringLiteral("Two"), NotificationType::success, 5);
    // Both notes start at 0 s because the clock has not moved. A timer that survived dismiss would
    // hide the second note at 3 s, 2 s early.
    clock.advance(3s);  // the dismissed note's timer would have fired here
    EXPECT_TRUE(manager.isVisible());
    clock.advance(2s);
    EXPECT_FALSE(manager.isVisible());
}

// The note's end comes after its manager is gone: nothing of the manager may be touched then (a use
// after free that the sanitizer build reports).
TEST(NotificationManager, AManagerGoneBeforeItsNoteEndsIsLeftAlone) {
    FakeClock clock;
    {
        NotificationManager manager(clock);
        manager.showNotification(QStringLiteral("Saved"), NotificationType::success, 3);
    }
    clock.advance(5s);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(NotificationManager, BadDurationsExpireAtOnceInsteadOfOverflowing) {
    FakeClock clock;
    NotificationManager manager(clock);
    // NaN compares false with any number, so a check for "less than zero" alone would let it
    // through. Advancing by 0ns runs what is already due, which shows that both durations count as
    // zero.
    for (const double duration : {-1.0, std::nan("")}) {
        manager.showNotification(QStringLiteral("x"), NotificationType::info, duration);
        clock.advance(0ns);
        EXPECT_FALSE(manager.isVisible()) << duration;
    }
    // 1e300 seconds is far beyond what a 64-bit count of nanoseconds can hold, about 292 years, so
    // the duration has to be limited before it is converted. The note must still be visible a year
    // later.
    manager.showNotification(QStringLiteral("x"), NotificationType::info, 1e300);
    clock.advance(std::chrono::hours(24 * 365));
    EXPECT_TRUE(manager.isVisible());
}

namespace {
// A Qt message handler is a plain function pointer and cannot capture locals, so the text is
// gathered in a global that the test clears first.
QString g_log;
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_log += QString::fromUtf8(context.category) + QStringLiteral(" ") + message + QStringLiteral("\n");
}
}  // namespace

TEST(NotificationManager, LogsTheCaseNameAndNotTheTitle) {
    FakeClock clock;
    NotificationManager manager(clock);
    g_log.clear();
    const auto previous = qInstallMessageHandler(capture);
    manager.showNotification(QStringLiteral("Retry failed: disk.wav"), NotificationType::error, 3);
    // The former handler goes back in before the expectations, so their outcome cannot leave
    // capture installed for later tests.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(g_log.contains(QStringLiteral("com.quelvox.app.NotificationManager Notification [error]:")))
        << g_log.toStdString();
    // Titles can carry details such as file names, so the log line gives the note's type but none
    // of the title's text.
    EXPECT_FALSE(g_log.contains(QStringLiteral("disk.wav")));
}
