// The tray image as trays show it: a square at the slot's own pixels, found on light and dark panels
// alike whatever the desktop's scheme, in every state of a dictation.
#include "indicators/TrayColours.h"
#include "indicators/TrayGlyph.h"
#include "support/ContrastRatio.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The panels a tray may sit on: GNOME's and a light theme's, and two dark ones.
const QColor kPanels[] = {QColor(0xf6, 0xf5, 0xf4), QColor(0xdc, 0xda, 0xd5), QColor(0x00, 0x00, 0x00),
                          QColor(0x2e, 0x34, 0x36)};

struct Look {
    const char* name;
    TrayFrame frame;
    bool resting;
};

// At t = 0.2 the loud bars stand near their middle heights and the dot at its pulse's brightest part.
const Look kLooks[] = {
    {"resting, dark desktop", {0, 0, 0, false, true}, true},
    {"resting, light desktop", {0, 0, 0, false, false}, true},
    {"recording in silence", {1, 0.2, 0, false, false}, false},
    {"recording a voice", {1, 0.2, 0.7, false, true}, false},
    {"transcribing", {1, 0.2, 0, true, false}, false},
};

struct Seen {
    QRect box;        // what stands out from the panel at 3:1
    int strokes = 0;  // the bars told apart along the middle row
};

// What a user sees of `image` on `panel`: the pixels that stand out at 3:1, and how many bars the middle
// row shows, as runs of standing-out pixels (light bars on a dark panel) or as the runs between them
// (light bars inside their dark edges on a light panel).
Seen seenOn(const QImage& image, const QColor& panel) {
    QImage shown(image.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, image);
    painter.end();
    Seen seen;
    const auto visible = [&](int x, int y) { return contrastRatio(shown.pixelColor(x, y), panel) >= 3.0; };
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (visible(x, y)) {
                seen.box |= QRect(x, y, 1, 1);
            }
        }
    }
    const int middle = shown.height() / 2;
    int runs = 0;
    int gaps = 0;
    bool previous = false;
    for (int x = seen.box.left(); x <= seen.box.right(); ++x) {
        const bool now = visible(x, middle);
        runs += now && !previous ? 1 : 0;
        gaps += !now && previous ? 1 : 0;
        previous = now;
    }
    seen.strokes = std::max(runs, gaps);
    return seen;
}

// At rest the image is the app's mark, a microphone: upright, centred, symmetric, most of the square's
// height; while a dictation runs, the live bars and their dot. Either way it stands out at 3:1 from light
// and dark panels.
TEST(TrayGlyphTest, EverySlotShowsTheMicrophoneAtRestAndTheBarsWhileDictatingOnLightAndDarkPanels) {
    for (const int side : TrayGlyph::kSides) {
        for (const Look& look : kLooks) {
            const QImage image = TrayGlyph::draw(look.frame, side);
            ASSERT_EQ(image.size(), QSize(side, side));
            for (const QColor& panel : kPanels) {
                SCOPED_TRACE(testing::Message()
                             << look.name << ", " << side << " px on " << panel.name().toStdString());
                const Seen seen = seenOn(image, panel);
                if (look.resting) {
                    EXPECT_GE(seen.box.height(), 0.7 * side) << "the microphone takes most of the height";
                    EXPECT_LE(seen.box.height(), 0.9 * side);
                    EXPECT_LT(seen.box.width(), seen.box.height()) << "upright";
                    EXPECT_EQ(seen.box.left() + seen.box.right() + 1, side) << "centred";
                    EXPECT_LE(seen.strokes, 4) << "a mark, not a grille: few strokes across its middle";
                    for (int y = 0; y < side; ++y) {
                        for (int x = 0; x < side / 2; ++x) {
                            ASSERT_EQ(image.pixel(x, y), image.pixel(side - 1 - x, y))
                                << "symmetric at " << x << "," << y;
                        }
                    }
                } else {
                    // Eight whole-pixel bars with whole-pixel gaps: at 22 and 24 px they span 15 px, the rest
                    // being the dot's room.
                    EXPECT_GE(seen.box.width(), 0.6 * side) << "the glyph fills most of the width";
                    const TrayGlyph::Geometry geometry = TrayGlyph::geometry(side);
                    EXPECT_LT(seen.box.left(), geometry.dotArea - geometry.edge) << "the dot stands out";
                    EXPECT_GE(seen.strokes, TrayGlyph::kBarCount) << "each bar is told apart";
                }
            }
        }
    }
}

TEST(TrayGlyphTest, TheRestingImageIsDrawnInWholePixels) {
    for (const int side : TrayGlyph::kSides) {
        for (const bool dark : {true, false}) {
            const QImage image = TrayGlyph::draw({0, 0, 0, false, dark}, side);
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const int alpha = image.pixelColor(x, y).alpha();
                    ASSERT_TRUE(alpha == 0 || alpha == 255) << side << " px at " << x << "," << y << ": " << alpha;
                }
            }
        }
    }
}

TEST(TrayGlyphTest, TheDotIsRedWhileRecordingPurpleWhileTranscribingAndAbsentAtRest) {
    for (const int side : TrayGlyph::kSides) {
        const TrayGlyph::Geometry geometry = TrayGlyph::geometry(side);
        const QPoint dot(geometry.dotArea / 2, side / 2);
        for (const bool dark : {true, false}) {
            const QImage resting = TrayGlyph::draw({0, 0, 0.5, false, dark}, side);
            bool coloured = false;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    coloured = coloured || isRed(resting.pixelColor(x, y)) || isPurple(resting.pixelColor(x, y));
                }
            }
            EXPECT_FALSE(coloured) << side << " px: no dot at rest";
        }
        // sin(3t) = 1: the pulse at its brightest.
        const double brightest = std::numbers::pi / 6;
        EXPECT_TRUE(isRed(TrayGlyph::draw({1, brightest, 0.5, false, true}, side).pixelColor(dot))) << side;
        EXPECT_TRUE(isPurple(TrayGlyph::draw({1, 0, 0.5, true, false}, side).pixelColor(dot))) << side;
    }
}

// From halfway through the change to recording on, the dot (with its halo) stands out from every panel at
// 3:1 (halfway, a half-faded dot came to 2.1:1 on a dark grey panel).
TEST(TrayGlyphTest, TheDotStandsOutFromEveryPanelFromHalfwayOn) {
    const QColor panels[] = {QColor(0xf6, 0xf5, 0xf4), QColor(0xdc, 0xda, 0xd5), QColor(0x00, 0x00, 0x00),
                             QColor(0x2e, 0x34, 0x36)};
    const double brightest = std::numbers::pi / 6;
    for (const int side : TrayGlyph::kSides) {
        const TrayGlyph::Geometry geometry = TrayGlyph::geometry(side);
        const QPoint dot(geometry.dotArea / 2, side / 2);
        for (const double progress : {0.5, 0.75, 1.0}) {
            for (const bool transcribing : {false, true}) {
                for (const QColor& panel : panels) {
                    const bool dark = panel.lightness() < 128;
                    const QImage glyph = TrayGlyph::draw({progress, brightest, 0.5, transcribing, dark}, side);
                    QImage shown(glyph.size(), QImage::Format_ARGB32_Premultiplied);
                    shown.fill(panel);
                    QPainter(&shown).drawImage(0, 0, glyph);
                    const QRect area(0, dot.y() - geometry.dotArea / 2, geometry.dotArea, geometry.dotArea);
                    EXPECT_GE(strongestContrastOn(shown, area, panel), 3.0)
                        << side << " px, progress " << progress << (transcribing ? ", transcribing" : ", recording")
                        << " on " << panel.name().toStdString();
                }
            }
        }
    }
}

TEST(TrayGlyphTest, TheIconOffersEverySlotSize) {
    const QIcon icon = TrayGlyph::icon({0, 0, 0, false, true});
    for (const int side : TrayGlyph::kSides) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
        EXPECT_EQ(icon.pixmap(QSize(side, side), 1.0).size(), QSize(side, side));
    }
}

TEST(TrayGlyphTest, BarHeightsFollowTheLevelOrRippleWhileTranscribing) {
    for (int i = 0; i < TrayGlyph::kBarCount; ++i) {
        EXPECT_NEAR(TrayGlyph::barHeight(i, 1.234, 0.0, false), 3.65, 1e-12) << "silence, bar " << i;
        EXPECT_NEAR(TrayGlyph::barHeight(i, 9.9, -3.0, false), 3.65, 1e-12) << "below silence, bar " << i;
        for (double t = 0; t < 4; t += 0.21) {
            const double h = TrayGlyph::barHeight(i, t, 0.7, true);
            EXPECT_GE(h, 5.6 - 1e-9);
            EXPECT_LE(h, 9.5 + 1e-9);
        }
    }
    // Bar 3 has the largest share; its wobble peaks where 8t + 2.1 = π/2.
    const double peak = (std::numbers::pi / 2 - 2.1) / 8;
    EXPECT_NEAR(TrayGlyph::barHeight(3, peak, 1.0, false), 14.7, 1e-9);
    EXPECT_NEAR(TrayGlyph::barHeight(3, peak, 5.0, false), 14.7, 1e-9) << "the level is clamped to 1";
}

TEST(TrayGlyphTest, LevelColoursRunFromBlueThroughGreenAndOrangeToRed) {
    struct Case {
        double height;
        QColor colour;
    };
    const QColor low = QColor::fromRgbF(0.04F, 0.71F, 1.0F);
    const QColor mid = QColor::fromRgbF(0.2F, 0.85F, 0.4F);
    const QColor high = QColor::fromRgbF(1.0F, 0.6F, 0.0F);
    const QColor peak = QColor::fromRgbF(1.0F, 0.23F, 0.19F);
    const Case cases[] = {
        {2.0, low},
        {3.0, low},
        {3 + 13 * 0.33, mid},
        {3 + 13 * 0.66, high},
        {16.0, peak},
        {20.0, peak},
        {3 + 13 * 0.165, TrayGlyph::blendColor(low, mid, 0.5)},
    };
    for (const Case& c : cases) {
        const QColor got = TrayGlyph::levelColor(c.height);
        EXPECT_NEAR(got.redF(), c.colour.redF(), 0.01) << c.height;
        EXPECT_NEAR(got.greenF(), c.colour.greenF(), 0.01) << c.height;
        EXPECT_NEAR(got.blueF(), c.colour.blueF(), 0.01) << c.height;
    }
}

}  // namespace
