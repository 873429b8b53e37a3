#include "support/ColourDistance.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/Card.h"
#include "ui/common/QVColors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A card with a label inside, placed in a plain container with room for its shadow.
struct Scene {
    QWidget container;
    Card* card;
    QLabel* label;

    Scene() : card(new Card(&container)), label(new QLabel(QStringLiteral("Inside"), card)) {
        container.resize(240, 160);
        container.setAutoFillBackground(true);
        card->setGeometry(40, 40, 160, 80);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(label);
        card->setTracksHover(false);
        container.show();
        QApplication::processEvents();
    }

    QImage picture() { return container.grab().toImage(); }
};

class CardTest : public ::testing::Test {
protected:
    void SetUp() override { Appearance::apply(QStringLiteral("light")); }
    void TearDown() override { Appearance::apply(QStringLiteral("light")); }
};

TEST_F(CardTest, EachStateHasItsBorderShadowAndLift) {
    struct Case {
        bool selected;
        bool hovered;
        qreal borderWidth;
        qreal shadowOpacity;
        qreal shadowBlur;
        qreal shadowOffset;
        qreal lift;
        bool accent;
    };
    const Case cases[] = {
        {false, false, 1.0, 0.08, 6, 2, 0, false},
        {false, true, 1.0, 0.15, 12, 4, 2, false},
        {true, false, 1.5, 0.08, 6, 2, 0, true},
        {true, true, 1.5, 0.15, 12, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", hovered " << c.hovered);
        const Card::Look look = Card::look(c.selected, c.hovered);
        EXPECT_DOUBLE_EQ(look.borderWidth, c.borderWidth);
        EXPECT_DOUBLE_EQ(look.shadowOpacity, c.shadowOpacity);
        EXPECT_DOUBLE_EQ(look.shadowBlur, c.shadowBlur);
        EXPECT_DOUBLE_EQ(look.shadowOffset, c.shadowOffset);
        EXPECT_DOUBLE_EQ(look.lift, c.lift);
        EXPECT_EQ(look.accentBorder, c.accent);

        Scene scene;
        scene.card->setSelected(c.selected);
        scene.card->setHovered(c.hovered);
        scene.card->finishAnimation();
        QApplication::processEvents();
        // The lift moves the plate and the card's content together; the card's own place stays.
        EXPECT_EQ(scene.card->geometry(), QRect(40, 40, 160, 80));
        EXPECT_DOUBLE_EQ(scene.card->plateGeometry().top(), 40 - c.lift);
        EXPECT_EQ(scene.label->geometry().top(), 14 - static_cast<int>(c.lift));
    }
}

TEST_F(CardTest, TheBorderIsDrawnInsideThePlateInTheStatesColour) {
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        Scene scene;
        scene.card->setSelected(selected);
        QApplication::processEvents();
        const QImage picture = scene.picture();
        const QColor background = picture.pixelColor(120, 5);
        const QColor topEdge = picture.pixelColor(120, 40);
        const QColor aboveEdge = picture.pixelColor(120, 39);
        // The accent border reads blue; the plain one is a grey hairline.
        if (selected) {
            EXPECT_GT(topEdge.blue() - topEdge.red(), 30) << topEdge.name().toStdString();
        } else {
            EXPECT_LT(std::abs(topEdge.blue() - topEdge.red()), 12) << topEdge.name().toStdString();
            EXPECT_LT(topEdge.lightness(), picture.pixelColor(120, 60).lightness());
        }
        // Nothing of the line outside: only the faint shadow, close to the background.
        EXPECT_LT(colourDistance(aboveEdge, background), 30) << aboveEdge.name().toStdString();
    }
}

TEST_F(CardTest, HoverChangesRunTheSpringAndSelectionChangesDoNot) {
    Scene scene;
    scene.card->setTracksHover(true);
    scene.card->setSelected(true);
    EXPECT_DOUBLE_EQ(scene.card->hoverProgress(), 0.0);

    QEnterEvent enter(QPointF(5, 5), QPointF(45, 45), QPointF(45, 45));
    QApplication::sendEvent(scene.card, &enter);
    EXPECT_TRUE(scene.card->isHovered());
    // A shown card does not jump: the lift starts from rest and moves there over the next frames.
    EXPECT_DOUBLE_EQ(scene.card->hoverProgress(), 0.0);
    EXPECT_TRUE(waitUntil([&] { return scene.card->hoverProgress() > 0.0; }, 2000));
    EXPECT_TRUE(waitUntil([&] { return std::abs(scene.card->hoverProgress() - 1.0) < 1e-9; }, 2000));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scene.card, &leave);
    EXPECT_FALSE(scene.card->isHovered());
    EXPECT_TRUE(waitUntil([&] { return scene.card->hoverProgress() == 0.0; }, 2000));

    // Selection alone moves nothing.
    scene.card->setSelected(false);
    EXPECT_DOUBLE_EQ(scene.card->hoverProgress(), 0.0);
    EXPECT_DOUBLE_EQ(scene.card->plateGeometry().top(), 40.0);
}

TEST_F(CardTest, AHiddenCardJumpsToItsStateWithoutAnimating) {
    Scene scene;
    scene.container.hide();
    scene.card->setHovered(true);
    EXPECT_DOUBLE_EQ(scene.card->hoverProgress(), 1.0);
    scene.card->setHovered(false);
    EXPECT_DOUBLE_EQ(scene.card->hoverProgress(), 0.0);
}

TEST_F(CardTest, BordersFollowTheAppearance) {
    struct Case {
        const char* mode;
        QPalette palette;
    };
    const Case cases[] = {{"light", Appearance::lightPalette()}, {"dark", Appearance::darkPalette()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Appearance::apply(QString::fromLatin1(c.mode));
        QColor separator = Appearance::separatorColor(c.palette);
        EXPECT_EQ(QVColors::cardBorder().rgb(), separator.rgb());
        EXPECT_NEAR(QVColors::cardBorder().alphaF(), double(separator.alphaF()) * 0.8, 0.01);
        EXPECT_EQ(QVColors::cardBorderSelected().rgb(), c.palette.color(QPalette::Highlight).rgb());
        EXPECT_NEAR(QVColors::cardBorderSelected().alphaF(), 0.4, 0.01);
    }
    // Dark separators are light and light ones dark, so the hairline shows on either window.
    EXPECT_GT(Appearance::separatorColor(Appearance::darkPalette()).lightness(), 200);
    EXPECT_LT(Appearance::separatorColor(Appearance::lightPalette()).lightness(), 50);
}

}  // namespace
