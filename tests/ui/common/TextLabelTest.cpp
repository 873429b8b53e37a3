#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(TextLabelTest, TonesFollowTheAppearance) {
    Appearance::apply(QStringLiteral("light"));
    QWidget window;
    auto* secondary =
        new TextLabel(QStringLiteral("Secondary"), TextStyle::caption, QVColors::Tone::secondary, &window);
    auto* primary = new TextLabel(QStringLiteral("Primary"), TextStyle::body, QVColors::Tone::primary, &window);
    auto* red = new TextLabel(QStringLiteral("Red"), TextStyle::body, QVColors::Tone::primary, &window);
    red->setColour(Qt::red);

    const struct {
        const char* mode;
        QPalette palette;
    } steps[] = {{"light", Appearance::lightPalette()},
                 {"dark", Appearance::darkPalette()},
                 {"light", Appearance::lightPalette()}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        Appearance::apply(QString::fromLatin1(step.mode));
        QApplication::processEvents();
        EXPECT_EQ(secondary->textColour(), QVColors::tone(QVColors::Tone::secondary, step.palette));
        EXPECT_EQ(primary->textColour(), step.palette.color(QPalette::WindowText));
        EXPECT_EQ(red->textColour(), QColor(Qt::red));
        // Only the text colour is ours; everything else still comes from the window.
        EXPECT_EQ(secondary->palette().color(QPalette::Window), step.palette.color(QPalette::Window));
    }
}

TEST(TextLabelTest, ShowsMarkupAsTypedAndUsesTheStylesSize) {
    TextLabel label(QStringLiteral("<b>5 < 6</b>"), TextStyle::title2);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.font().pixelSize(), 17);
    label.setSystemFont(8, QFont::Bold, FontDesign::monospaced);
    EXPECT_EQ(label.font().pixelSize(), 8);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    // Monospaced: narrow and wide letters take the same room.
    const QFontMetrics metrics(label.font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiii")), metrics.horizontalAdvance(QStringLiteral("WWWWWW")));
}

}  // namespace
