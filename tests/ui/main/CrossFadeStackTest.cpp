// The page swap's cross-fade: a fade where Qt can draw it, and an immediate swap where a widget inside
// either page is drawn through a graphics effect of its own (Qt cannot nest effects: the inner widget
// would drop out of the frames and a painter conflict be logged).
#include "ui/main/CrossFadeStack.h"

#include "support/FakeClock.h"
#include "ui/dashboard/StoryCard.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QWidget* page(bool withEffect) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    auto* label = new QLabel(QStringLiteral("Words"));
    column->addWidget(label);
    if (withEffect) {
        label->setGraphicsEffect(new QGraphicsOpacityEffect(label));
    }
    return view;
}

TEST(CrossFadeStackTest, FadesUnlessAPageHoldsAnEffectOfItsOwn) {
    struct Case {
        const char* what;
        bool leavingHasEffect;
        bool enteringHasEffect;
        bool fades;
    };
    const Case cases[] = {
        {"plain pages", false, false, true},
        {"the leaving page in a motion of its own", true, false, false},
        {"the entering page in a motion of its own", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrossFadeStack stack(200);
        stack.resize(300, 200);
        stack.show();
        stack.setView(page(c.leavingHasEffect), false);
        QPointer<QWidget> leaving = stack.currentView();
        QWidget* entering = page(c.enteringHasEffect);
        stack.setView(entering, true);
        EXPECT_EQ(stack.isFading(), c.fades);
        EXPECT_EQ(stack.currentView(), entering);
        // Either way the leaving page goes: hidden at once without a fade, at the fade's end with one.
        EXPECT_EQ(leaving->isVisible(), c.fades);
        stack.finishFade();
        EXPECT_FALSE(leaving->isVisible());
        EXPECT_EQ(entering->graphicsEffect(), nullptr) << "no effect is left on the page";
    }
}

// The Dashboard's story card may start its reveal while its page fades in or out, its figures having come
// in after the swap began. Drawn through an effect of its own inside the page's fade, it would be left out
// of the frames with a painter conflict logged; it is drawn directly until the page is at rest, and still
// reveals.
TEST(CrossFadeStackTest, AStoryCardRevealedWhileItsPageFadesUsesNoEffectOfItsOwnUntilThePageIsAtRest) {
    for (const bool leaving : {true, false}) {
        SCOPED_TRACE(leaving ? "the card's page leaving" : "the card's page entering");
        FakeClock clock;
        CrossFadeStack stack(200);
        stack.resize(500, 400);
        stack.show();
        auto* storyPage = new QWidget;
        auto* card = new StoryCard(clock, true, storyPage);
        (new QVBoxLayout(storyPage))->addWidget(card);
        if (leaving) {
            stack.setView(storyPage, false);
            stack.setView(page(false), true);
        } else {
            stack.setView(page(false), false);
            stack.setView(storyPage, true);
        }
        ASSERT_TRUE(stack.isFading());
        card->setAchievementVisible(true, StoryCard::Reveal::spring);
        clock.advanceSeconds(0.05);
        EXPECT_GT(card->revealProgress(), 0.0);
        EXPECT_LT(card->revealProgress(), 1.0);
        EXPECT_FALSE(CrossFadeStack::holdsAnEffect(storyPage)) << "no effect inside the page's fade";
        if (!leaving) {
            stack.finishFade();
            clock.advanceSeconds(0.05);
            ASSERT_LT(card->revealProgress(), 1.0);
            EXPECT_TRUE(CrossFadeStack::holdsAnEffect(storyPage))
                << "the rest of the reveal is drawn once the page is at rest";
        }
        clock.advanceSeconds(2.0);
        EXPECT_DOUBLE_EQ(card->revealProgress(), 1.0);
        EXPECT_TRUE(card->isAchievementVisible());
    }
}

}  // namespace
