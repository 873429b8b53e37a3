// Text follows the application font, which Qt takes from the desktop: a user who set a larger font on the
// desktop reads every style larger, in proportion; a smaller one keeps the designed sizes.
#include "ui/ApplicationFont.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(TextStyleTest, StylesGrowWithALargerDesktopFontAndKeepTheirSizesBelowIt) {
    struct Case {
        int desktopPixels;
        int body;
        int caption;
        int largeTitle;
        int badge;  // a size no style has, 9 design pixels
    };
    const Case cases[] = {
        {9, 13, 11, 26, 9},   // a small desktop font: the design sizes, no smaller
        {13, 13, 11, 26, 9},  // the size the design was made for
        {20, 20, 17, 40, 14},
        {26, 26, 22, 52, 18},
    };
    const ApplicationFont restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktopPixels);
        ApplicationFont::setPixels(c.desktopPixels);
        EXPECT_EQ(TextStyles::font(TextStyle::body).pixelSize(), c.body);
        EXPECT_EQ(TextStyles::font(TextStyle::caption).pixelSize(), c.caption);
        EXPECT_EQ(TextStyles::pixelSize(TextStyle::largeTitle), c.largeTitle);
        EXPECT_EQ(TextStyles::systemFont(9, QFont::Bold).pixelSize(), c.badge);
        EXPECT_EQ(TextStyles::font(TextStyle::caption, QFont::Bold, FontDesign::monospaced).pixelSize(), c.caption);
        // A label made then is drawn larger too, not only its font's number.
        const TextLabel label(QStringLiteral("Hello"), TextStyle::body);
        EXPECT_EQ(QFontMetrics(label.font()).height(), QFontMetrics(TextStyles::font(TextStyle::body)).height());
    }
}

TEST(TextStyleTest, ADesktopFontGivenInPointsCountsAtTheScreensDensity) {
    const ApplicationFont restore;
    QFont font = QApplication::font();
    font.setPointSizeF(18);  // 24 pixels at 96 dots to the inch, more on a denser screen
    QApplication::setFont(font);
    EXPECT_GE(TextStyles::pixelSize(TextStyle::body), 24);
    EXPECT_GT(TextStyles::pixelSize(TextStyle::caption), 11);
}

}  // namespace
