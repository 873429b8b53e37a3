#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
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

// A one-line label that may elide, in a row of a window, at widths from roomy to far too narrow.
TEST(TextLabelTest, ElidedTextKeepsTheWholeTextInItsTooltipAndAccessibleName) {
    const QString name = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new TextLabel(name, TextStyle::body, QVColors::Tone::primary, &window);
    label->setElideMode(Qt::ElideRight);
    row->addWidget(label);
    const int needed = label->sizeHint().width();

    const struct {
        int width;
        bool cut;
    } widths[] = {{needed + 200, false}, {needed, false}, {needed / 2, true}, {30, true}};
    window.show();
    for (const auto& step : widths) {
        SCOPED_TRACE(step.width);
        window.resize(step.width, window.height());
        QApplication::processEvents();
        // The window's layout lets the label shrink with it rather than holding the window wide.
        EXPECT_LE(label->width(), step.width);
        const QString shown = label->displayedText();
        EXPECT_EQ(label->isElided(), step.cut);
        if (step.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
        } else {
            EXPECT_EQ(shown, name);
        }
        // What the label holds, and what a screen reader reads, is always the whole name.
        EXPECT_EQ(label->text(), name);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);

        // Hovering shows the whole name only while it is cut.
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &hover);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), step.cut ? name : QString());
    }
    QToolTip::hideText();
}

TEST(TextLabelTest, WithoutAnElideModeTheLabelKeepsItsWholeWidth) {
    const QString name = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    TextLabel label(name);
    EXPECT_EQ(label.minimumSizeHint().width(), label.sizeHint().width());
    label.resize(40, label.height());
    EXPECT_EQ(label.displayedText(), name);
    EXPECT_FALSE(label.isElided());
}

}  // namespace
