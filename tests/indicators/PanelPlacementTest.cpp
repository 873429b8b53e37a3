/*
 * Checks the arithmetic that places the recorder panels, the toast and the correction question,
 * using made-up screen layouts instead of real windows. The mini recorder's place comes from a
 * saved origin or a default at the bottom centre, and the toast and the question are then placed
 * relative to it. The notch recorder ignores that origin and hangs from the top of a screen chosen
 * by name or as the primary. Expected frames are written as sums, so that the screen edge, gap and
 * size behind each number stay visible.
 */
#include "indicators/AppToast.h"
#include "indicators/CorrectionToast.h"
#include "indicators/MiniRecorderPanel.h"
#include "indicators/NotchRecorderPanel.h"
#include "indicators/NotchRecorderView.h"
#include "platform/base/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 1280 × 800 laptop panel with a 32-high top panel and a 48-high dock at the bottom, and a
// 1920 × 1080 monitor to its right without reservations.
ScreenGeometry laptop(const QString& name = QStringLiteral("eDP-1")) {
    // The first rectangle is the whole screen and the second its visible area: 800 less 32 and 48
    // leaves 720, ending at y 752.
    return {name, QRect(0, 0, 1280, 800), QRect(0, 32, 1280, 720)};
}
ScreenGeometry monitor(const QString& name = QStringLiteral("HDMI-1")) {
    return {name, QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080)};
}
// The primary is an index into the list, and -1 stands for none.
ScreenLayout layout(QList<ScreenGeometry> screens, int primary = 0) {
    return {std::move(screens), primary};
}

TEST(MiniRecorderPanel, DefaultsToTheBottomCentreOfThePrimaryScreensVisibleArea) {
    struct Case {
        const char* name;
        ScreenLayout screens;
        QRect frame;
    };
    // On the laptop the left edge is 640 - 74 = 566 and the top 752 - 16 - 22 = 714, measured from
    // the visible area and so clear of the dock. The monitor's 1280 offset is part of its sum.
    // Without a screen the panel keeps its size at the origin.
    const Case cases[] = {
        {"laptop primary", layout({laptop(), monitor()}, 0), QRect(566, 752 - 16 - 22, 148, 22)},
        {"monitor primary", layout({laptop(), monitor()}, 1), QRect(1280 + 960 - 74, 1080 - 16 - 22, 148, 22)},
        {"no primary: the first", layout({monitor(), laptop()}, -1), QRect(1280 + 960 - 74, 1080 - 38, 148, 22)},
        {"no screen at all", layout({}, -1), QRect(0, 0, 148, 22)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MiniRecorderPanel::calculateWindowMetrics(c.screens), c.frame) << c.name;
    }
}

TEST(MiniRecorderPanel, ReadsTheSavedOriginTextOrNothing) {
    struct Case {
        const char* text;
        std::optional<QPoint> origin;
    };
    // Both braces and exactly two numbers are required, while spaces around them do not matter.
    // Fractions round to the nearest whole, so 300.6 gives 301, and a number too large for an int
    // rejects the whole text.
    const Case cases[] = {
        {"{886, 16}", QPoint(886, 16)},     {"{-20, 300.6}", QPoint(-20, 301)},
        {" { 3 ,4 } ", QPoint(3, 4)},       {"{1280,0}", QPoint(1280, 0)},
        {"{886, 16", std::nullopt},         {"886, 16", std::nullopt},
        {"{x, y}", std::nullopt},           {"{1, 2, 3}", std::nullopt},
        {"{99999999999, 1}", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MiniRecorderPanel::parseOrigin(QString::fromUtf8(c.text)), c.origin) << c.text;
    }
    // What is written must read back as the same point, negative coordinates included, or the
    // panel would move between runs.
    EXPECT_EQ(MiniRecorderPanel::formatOrigin(QPoint(-7, 42)), QStringLiteral("{-7, 42}"));
    EXPECT_EQ(MiniRecorderPanel::parseOrigin(MiniRecorderPanel::formatOrigin(QPoint(-7, 42))), QPoint(-7, 42));
}

TEST(MiniRecorderPanel, ReturnsWhereTheUserLeftItWhileThatPlaceIsOnAScreen) {
    const ScreenLayout both = layout({laptop(), monitor()});
    const ScreenLayout laptopOnly = layout({laptop()});
    // The laptop is the primary in both layouts, so this one default frame serves as the fallback
    // for either.
    const QRect home = MiniRecorderPanel::calculateWindowMetrics(laptopOnly);
    struct Case {
        const char* name;
        std::optional<QPoint> saved;
        // A reference, so the layouts above must outlive the table.
        const ScreenLayout& screens;
        QRect frame;
    };
    // A saved place is kept as it is while part of it shows: at x -100 the 148-wide panel still
    // has 48 pixels on the laptop, and it is not pulled inwards.
    const Case cases[] = {
        {"nothing saved", std::nullopt, both, home},
        {"on the monitor", QPoint(2000, 500), both, QRect(2000, 500, 148, 22)},
        {"half off the laptop's left edge", QPoint(-100, 400), laptopOnly, QRect(-100, 400, 148, 22)},
        {"on a monitor that is gone", QPoint(2000, 500), laptopOnly, home},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MiniRecorderPanel::placement(c.saved, c.screens), c.frame) << c.name;
    }
}

class ToastPlacementTest : public ::testing::Test {
protected:
    // A toast of one line, and one of two at the design's size.
    const QString kShort = QStringLiteral("Model ready");
    const QString kLong = QStringLiteral(
        "Microphone level is very low. Check the input volume in the sound settings or move closer to the "
        "microphone.");

    // Stores the text unchecked, so a test can also save one that does not parse.
    void save(const QString& origin) {
        m_defaults.setString(QString::fromLatin1(MiniRecorderPanel::kFrameKey), origin);
    }

    // The directory must be declared before the defaults, whose file path is taken from it.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(ToastPlacementTest, TheToastSitsAboveTheRecorderAndStaysInsideTheVisibleArea) {
    const ScreenLayout screens = layout({laptop(), monitor()});
    struct Case {
        const char* name;
        const char* saved;  // nullptr: the recorder's default place
        QRect frame;
    };
    // The toast's left edge is the recorder's centre less half of 420, then held 8 inside the
    // visible area: a recorder at x 0 gives 74 - 210 = -136, which becomes 8, and one at 1132
    // gives 996, which becomes 852. With the recorder at y 40 the place above would start at -16,
    // over the top panel, so the toast goes below at 70.
    const Case cases[] = {
        // Default recorder (566, 714): centred on it, 8 above.
        {"default place", nullptr, QRect(566 + 74 - 210, 714 - 8 - 48, 420, 48)},
        {"recorder at the top: below it", "{600, 40}", QRect(600 + 74 - 210, 40 + 22 + 8, 420, 48)},
        {"recorder in the top left corner", "{0, 32}", QRect(8, 32 + 22 + 8, 420, 48)},
        {"recorder in the bottom right corner", "{1132, 730}", QRect(1280 - 8 - 420, 730 - 8 - 48, 420, 48)},
        {"recorder on the monitor's right edge", "{3052, 500}", QRect(3200 - 8 - 420, 500 - 56, 420, 48)},
        {"recorder on a detached screen: the primary clamps", "{5000, 300}", QRect(1280 - 8 - 420, 300 - 56, 420, 48)},
        {"a text that does not parse counts as none", "{nonsense}", QRect(566 + 74 - 210, 714 - 56, 420, 48)},
    };
    for (const Case& c : cases) {
        if (c.saved != nullptr) {
            save(QString::fromUtf8(c.saved));
        } else {
            // The defaults last through the whole loop, so the previous case's origin has to be
            // cleared to get the default place.
            m_defaults.remove(QString::fromLatin1(MiniRecorderPanel::kFrameKey));
        }
        EXPECT_EQ(AppToast::toastFrame(kShort, m_defaults, screens), c.frame) << c.name;
    }
}

TEST_F(ToastPlacementTest, WithoutScreensTheFirstGuessStandsAndOnANarrowScreenTheToastNarrows) {
    save(QStringLiteral("{100, 100}"));
    // The left edge comes to -36 and stays there, since there is no visible area to clamp it to.
    EXPECT_EQ(AppToast::toastFrame(kShort, m_defaults, layout({}, -1)), QRect(100 + 74 - 210, 100 - 56, 420, 48))
        << "no screen at all: the first guess, unclamped";

    // Once the panel ran off a screen narrower than it; now it narrows and its words take more lines.
    const ScreenLayout narrow = layout({{QStringLiteral("DSI-1"), QRect(0, 0, 400, 700), QRect(0, 0, 400, 700)}});
    save(QStringLiteral("{100, 500}"));
    const QRect frame = AppToast::toastFrame(kLong, m_defaults, narrow);
    EXPECT_EQ(frame.left(), 8);
    // QRect::right() is the last column inside, hence the extra 1: columns 8 to 391 make the toast
    // 384 wide instead of 420.
    EXPECT_EQ(frame.right(), 400 - 8 - 1);
    EXPECT_GT(frame.height(), AppToast::toastFrame(kLong, m_defaults, layout({laptop()})).height());
}

// A toast with more to say is taller, growing upwards from its place above the recorder; where the room
// above runs out it goes below the recorder, and always stays inside the visible area.
TEST_F(ToastPlacementTest, ATallerToastGrowsUpwardsAndStaysOnTheScreen) {
    const ScreenLayout screens = layout({laptop()});
    const QString longer = kLong + QLatin1Char(' ') + kLong + QLatin1Char(' ') + kLong;
    m_defaults.remove(QString::fromLatin1(MiniRecorderPanel::kFrameKey));
    const QRect tall = AppToast::toastFrame(longer, m_defaults, screens);
    EXPECT_GT(tall.height(), 48);
    // The recorder's default top is 714, and QRect::bottom() is the last row inside, so the gap of
    // 8 puts it at 705.
    EXPECT_EQ(tall.bottom(), 714 - 8 - 1) << "its lower edge stays 8 above the recorder";

    // Between the visible top at 32 and the gap above the recorder at 60 only 20 rows remain, too
    // few even for a one-line toast.
    save(QStringLiteral("{600, 60}"));
    const QRect below = AppToast::toastFrame(longer, m_defaults, screens);
    EXPECT_EQ(below.top(), 60 + 22 + 8);
    EXPECT_TRUE(laptop().available.contains(below));
}

// The question was once placed without any clamp and could hang off the top of the screen, out of
// reach of the pointer. It now stays on screen like the toast.
TEST_F(ToastPlacementTest, TheCorrectionQuestionStaysOnScreenLikeTheToast) {
    const ScreenLayout screens = layout({laptop()});
    struct Case {
        const char* name;
        const char* saved;
        QRect frame;
    };
    // The same rules with a 320 by 38 panel: the default is 480, 668. At y 32 the place above
    // would start at -14, so the question goes below at 62, and a recorder at x -40 would put it
    // at -126, which becomes 8.
    const Case cases[] = {
        {"default place", nullptr, QRect(566 + 74 - 160, 714 - 8 - 38, 320, 38)},
        {"recorder at the top of the visible area", "{600, 32}", QRect(600 + 74 - 160, 32 + 22 + 8, 320, 38)},
        {"recorder in the left corner", "{-40, 400}", QRect(8, 400 - 46, 320, 38)},
    };
    for (const Case& c : cases) {
        if (c.saved != nullptr) {
            save(QString::fromUtf8(c.saved));
        } else {
            m_defaults.remove(QString::fromLatin1(MiniRecorderPanel::kFrameKey));
        }
        const QRect frame = CorrectionToast::panelFrame(m_defaults, screens);
        EXPECT_EQ(frame, c.frame) << c.name;
        EXPECT_TRUE(screens.screens.front().available.contains(frame)) << c.name;
    }
}

TEST(NotchRecorderPanel, ChoosesTheLaptopPanelElseThePrimaryScreen) {
    struct Case {
        const char* name;
        ScreenLayout screens;
        const char* chosen;  // nullptr: none
    };
    // A laptop panel wins even when the monitor is the primary. "DP-1" does not count as one
    // although "eDP-1" contains it, so with monitors only the primary at index 1 is chosen.
    const Case cases[] = {
        {"monitor first, laptop second", layout({monitor(), laptop()}, 0), "eDP-1"},
        {"an LVDS panel", layout({monitor(QStringLiteral("DP-2")), laptop(QStringLiteral("LVDS1"))}, 0), "LVDS1"},
        {"a DSI panel", layout({laptop(QStringLiteral("DSI-1"))}, 0), "DSI-1"},
        {"monitors only: the primary", layout({monitor(QStringLiteral("DP-1")), monitor()}, 1), "HDMI-1"},
        {"no screens", layout({}, -1), nullptr},
    };
    for (const Case& c : cases) {
        const auto screen = NotchRecorderPanel::builtInScreen(c.screens);
        if (c.chosen == nullptr) {
            EXPECT_FALSE(screen.has_value()) << c.name;
        } else {
            // This must stop the test on an empty result, because the next line dereferences it.
            ASSERT_TRUE(screen.has_value()) << c.name;
            EXPECT_EQ(screen->name, QString::fromUtf8(c.chosen)) << c.name;
        }
    }
}

TEST(NotchRecorderPanel, HangsFromTheTopEdgeAsTallAsTheTopPanel) {
    using Metrics = NotchRecorderPanel::Metrics;
    struct Case {
        const char* name;
        ScreenLayout screens;
        Metrics metrics;
    };
    // Lies at x 1920 and is not the primary, so the first case shows both that the laptop is still
    // chosen and that its own offset enters the frame: 1920 + 960 - 180 = 2700.
    const ScreenGeometry rightLaptop{QStringLiteral("eDP-1"), QRect(1920, 0, 1920, 1200), QRect(1920, 32, 1920, 1168)};
    // The strip starts at y 0, the screen's edge, not at the visible area's top. Its height is the
    // space reserved there, 32 on this laptop, or 24 where nothing is reserved.
    const Case cases[] = {
        {"laptop with a 32 top panel",
         layout({monitor(), rightLaptop}, 0),
         {QRect(1920 + 960 - 180, 0, 360, 32), 200, 32}},
        {"no top panel: 24", layout({monitor()}, 0), {QRect(1280 + 960 - 180, 0, 360, 24), 200, 24}},
        {"no screen", layout({}, -1), {QRect(0, 0, 280, 24), 280, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchRecorderPanel::calculateWindowMetrics(c.screens), c.metrics) << c.name;
    }
}

TEST(NotchRecorderView, ShortensTheModelNameAndColoursTheRecordingTime) {
    struct Name {
        std::optional<QString> displayName;
        const char* abbreviation;
    };
    // Of several words the last is kept, with extra spaces ignored. The single word "Distilled" is
    // cut to its first six letters, "Tiny" is short enough to stay, and no name gives an empty
    // text.
    for (const Name& c :
         {Name{QStringLiteral("Whisper Large"), "Large"}, Name{QStringLiteral("System Speech"), "Speech"},
          Name{QStringLiteral("Distilled"), "Distil"}, Name{QStringLiteral("Tiny"), "Tiny"},
          Name{QStringLiteral("  Large  v3 "), "v3"}, Name{std::nullopt, ""}}) {
        EXPECT_EQ(NotchRecorderView::modelAbbreviation(c.displayName), QString::fromUtf8(c.abbreviation))
            << c.displayName.value_or(QStringLiteral("(none)")).toStdString();
    }
    struct Time {
        qint64 seconds;
        const char* text;
        QColor colour;
    };
    const QColor white = QColor::fromRgbF(1, 1, 1, 0.8F);
    const QColor orange(255, 149, 0);
    const QColor red(255, 59, 48);
    // The pairs 59 and 60, 119 and 120 pin the limits: orange begins exactly at one minute and red
    // exactly at two.
    for (const Time& c : {Time{0, "0:00", white}, Time{59, "0:59", white}, Time{60, "1:00", orange},
                          Time{75, "1:15", orange}, Time{119, "1:59", orange}, Time{120, "2:00", red}}) {
        EXPECT_EQ(NotchRecorderView::elapsedText(c.seconds), QString::fromUtf8(c.text));
        EXPECT_EQ(NotchRecorderView::elapsedColor(c.seconds), c.colour) << c.seconds;
    }
}

}  // namespace
