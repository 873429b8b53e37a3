/*
 * Exercises registration, posting and removal of observers on a NotificationCenter local to each
 * test. Callbacks record into local variables, and on the main thread post has delivered by the
 * time it returns, so the checks follow directly. Only a post from another thread needs an event
 * loop to be delivered.
 */
#include "platform/base/NotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

TEST(NotificationCenter, DeliversByNameWithPayloadInOrderOfObservation) {
    NotificationCenter center;
    QObject context;
    std::vector<QString> seen;
    center.addObserver(QStringLiteral("a"), &context, [&](const Notification& n) {
        seen.push_back(QStringLiteral("first:") + n.object.toString() +
                       n.userInfo.value(QStringLiteral("k")).toString());
    });
    center.addObserver(QStringLiteral("b"), &context,
                       [&](const Notification&) { seen.push_back(QStringLiteral("b")); });
    center.addObserver(QStringLiteral("a"), &context,
                       [&](const Notification&) { seen.push_back(QStringLiteral("second")); });

    center.post(QStringLiteral("a"), QStringLiteral("obj"), {{QStringLiteral("k"), QStringLiteral("v")}});
    center.post(QStringLiteral("nobody"));  // dropped quietly

    // The first entry joins the prefix, the object "obj" and the value "v" found under "k". The
    // observer of "b" must add nothing.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first:objv"), QStringLiteral("second")}));
}

TEST(NotificationCenter, RemovedObserversAndDestroyedContextsReceiveNothing) {
    NotificationCenter center;
    int removedCalls = 0;
    int destroyedCalls = 0;
    int keptCalls = 0;
    QObject kept;
    const auto id = center.addObserver(QStringLiteral("n"), &kept, [&](const Notification&) { ++removedCalls; });
    auto* doomed = new QObject;
    center.addObserver(QStringLiteral("n"), doomed, [&](const Notification&) { ++destroyedCalls; });
    // A null context ties the observer to no object's lifetime, so it still receives the post
    // after the other two are gone.
    center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification&) { ++keptCalls; });

    center.removeObserver(id);
    delete doomed;
    center.post(QStringLiteral("n"));

    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(destroyedCalls, 0);
    EXPECT_EQ(keptCalls, 1);
}

// The first post runs the self observer, which removes the later one before its turn, removes
// itself and adds a third. The second post reaches only that third one, so laterCalls goes from 0
// to 1.
TEST(NotificationCenter, ObserverMayRemoveOthersAndItselfDuringDelivery) {
    NotificationCenter center;
    QObject context;
    int laterCalls = 0;
    NotificationCenter::ObserverId later = 0;
    // Declared ahead and captured by reference, because the callback needs ids that are assigned
    // only after addObserver returns.
    NotificationCenter::ObserverId self = 0;
    int selfCalls = 0;
    self = center.addObserver(QStringLiteral("n"), &context, [&](const Notification&) {
        ++selfCalls;
        center.removeObserver(later);
        center.removeObserver(self);
        // Added during delivery: only sees the next post.
        center.addObserver(QStringLiteral("n"), &context, [&](const Notification&) { ++laterCalls; });
    });
    // Adding 100 makes a stray call to this removed observer stand out from the single call
    // expected of the new one.
    later = center.addObserver(QStringLiteral("n"), &context, [&](const Notification&) { laterCalls += 100; });

    center.post(QStringLiteral("n"));
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 0);
    center.post(QStringLiteral("n"));
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 1);
}

TEST(NotificationCenter, PostsFromOtherThreadsAreDeliveredOnTheMainThread) {
    NotificationCenter center;
    QObject context;
    QEventLoop loop;
    QThread* deliveredOn = nullptr;
    center.addObserver(QStringLiteral("n"), &context, [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        loop.quit();
    });

    QThread* worker = QThread::create([&center] { center.post(QStringLiteral("n")); });
    worker->start();
    // If nothing is delivered, this ends the loop after 5 s; deliveredOn is then still null and
    // the check fails.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // A QThread must have finished before it is deleted.
    worker->wait();
    delete worker;

    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
