// The page swap's cross-fade: a fade where Qt can draw it, and an immediate swap where a widget inside
// either page is drawn through a graphics effect of its own (Qt cannot nest effects: the inner widget
// would drop out of the frames and a painter conflict be logged).
#include "ui/main/CrossFadeStack.h"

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

}  // namespace
