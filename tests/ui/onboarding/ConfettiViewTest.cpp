/*
 * Checks the confetti in three layers: how pieces are drawn from their ranges, how one piece's
 * pose follows from elapsed time, and how the widget plays on a page. The first two call static
 * functions with plain values, so they need no window. The last drives a shown widget through a
 * fake clock, so its animation advances only when the test says so.
 */
#include "support/FakeClock.h"
#include "ui/onboarding/ConfettiView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

TEST(ConfettiView, PiecesAreDrawnFromTheirRangesInOrder) {
    // Every draw at the low end of its range, then every draw at the high end.
    const auto low = ConfettiView::makeParticles([](double a, double) { return a; }, QPalette());
    const auto high = ConfettiView::makeParticles([](double, double b) { return b; }, QPalette());
    // Stops the test here on a wrong count, since the checks below index the first piece.
    ASSERT_EQ(low.size(), 35U);
    ASSERT_EQ(high.size(), 35U);
    EXPECT_EQ(low[0].startX, -160);
    EXPECT_EQ(low[0].startY, -300);
    EXPECT_EQ(low[0].endOffsetX, -40);
    EXPECT_EQ(low[0].rotation, -360);
    EXPECT_EQ(low[0].scale, 0.5);
    EXPECT_EQ(low[0].delay, 0);
    EXPECT_EQ(high[0].startX, 160);
    EXPECT_EQ(high[0].startY, -50);
    EXPECT_EQ(high[0].endOffsetX, 40);
    EXPECT_EQ(high[0].rotation, 360);
    EXPECT_EQ(high[0].scale, 1.0);
    EXPECT_EQ(high[0].delay, 0.4);
    EXPECT_EQ(high[0].color, QColor(Qt::white)) << "the last colour of the five";
    EXPECT_NE(low[0].color, high[0].color);

    // The system's generator: two celebrations never look alike, and all five colours turn up.
    FakeClock clock;
    ConfettiView first(clock);
    ConfettiView second(clock);
    ASSERT_FALSE(first.particles().empty() || second.particles().empty()) << "a celebration without confetti";
    EXPECT_NE(first.particles()[0].startX, second.particles()[0].startX);
    std::set<QRgb> colours;
    for (const ConfettiView* view : {&first, &second}) {
        for (const ConfettiParticle& particle : view->particles()) {
            colours.insert(particle.color.rgba());
        }
    }
    EXPECT_LE(colours.size(), 5U);
    // Two views of 35 pieces make 70 random draws, so asking for three colours rather than five
    // leaves room for chance.
    EXPECT_GE(colours.size(), 3U);
}

TEST(ConfettiView, EachPieceFallsFadesAndSpinsFromItsOwnStart) {
    ConfettiParticle early{-160, -50, 40, 90, 0.5, Qt::blue, 0.0};
    ConfettiParticle late{100, -300, -40, -360, 1.0, Qt::green, 0.4};

    EXPECT_EQ(ConfettiView::pose(early, 0).centre, QPointF(-160, -50));
    EXPECT_EQ(ConfettiView::pose(early, 0).size, QSizeF(3, 5));
    // Size goes with scale: 6 by 10 at scale 1.0, 3 by 5 at 0.5.
    EXPECT_EQ(ConfettiView::pose(late, 0).size, QSizeF(6, 10));
    EXPECT_GT(ConfettiView::pose(early, 0.3).centre.y(), -50) << "no delay: moving at once";
    EXPECT_EQ(ConfettiView::pose(late, 0.4).centre, QPointF(100, -300)) << "still waiting";
    EXPECT_EQ(ConfettiView::pose(late, 0.4).opacity, 0.8);

    for (const ConfettiParticle& particle : {early, late}) {
        // Time counts from the launch, not from the piece's own start, so the fall ends at 2.0 for
        // the early piece and 2.4 for the late one. The early one lands at x = -160 + 40 = -120,
        // turned to 90 + 720 = 810.
        const ConfettiView::Pose end = ConfettiView::pose(particle, particle.delay + 2.0);
        EXPECT_EQ(end.centre, QPointF(particle.startX + particle.endOffsetX, 350));
        EXPECT_EQ(end.opacity, 0.0);
        EXPECT_DOUBLE_EQ(end.rotation, particle.rotation + 720);
    }
}

TEST(ConfettiView, PlaysOnceFromItsFirstShowingAndLetsClicksThrough) {
    FakeClock clock;
    QWidget page;
    page.resize(400, 400);
    auto* button = new QPushButton(QStringLiteral("Under the confetti"), &page);
    button->setGeometry(150, 180, 100, 40);
    QSignalSpy clicked(button, &QPushButton::clicked);
    auto* confetti = new ConfettiView(clock, &page);
    confetti->setGeometry(page.rect());
    EXPECT_FALSE(confetti->isLaunched());

    page.show();
    confetti->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(confetti->isLaunched());
    // mouseClick delivers straight to the widget it is given, so childAt picks the target: it must
    // pass over the raised confetti. Page point (200, 200) is (50, 20) inside the button.
    QTest::mouseClick(page.childAt(200, 200), Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(page.childAt(200, 200), button);

    clock.advanceSeconds(1.0);
    EXPECT_NEAR(confetti->secondsSinceLaunch(), 1.0, 0.02);
    clock.advanceSeconds(1.5);
    // 2.5 seconds have passed, but the count stops at 2.4: the longest delay, 0.4, plus the 2.0
    // second fall.
    EXPECT_DOUBLE_EQ(confetti->secondsSinceLaunch(), 2.4);
    EXPECT_EQ(clock.pendingCount(), 0U) << "over: nothing ticks while it stays in place";
    confetti->hide();
    confetti->show();
    EXPECT_EQ(clock.pendingCount(), 0U) << "it plays once";
}
