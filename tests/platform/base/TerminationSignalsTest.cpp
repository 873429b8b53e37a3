/*
 * Raises SIGTERM inside a running event loop and checks that it comes back as a Qt signal carrying
 * its number.
 */
#include "platform/base/TerminationSignals.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignals, SigtermArrivesAsAQtSignalOnTheEventLoop) {
    TerminationSignals signals_;
    QEventLoop loop;
    int received = 0;
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &loop, [&](int number) {
        received = number;
        loop.quit();
    });
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // If the signal is lost, the loop still ends and received stays 0.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(received, SIGTERM);
}
