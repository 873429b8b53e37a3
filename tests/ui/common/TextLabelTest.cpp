#include "support/ColourDistance.h"
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

// The width of each line of words a label draws, measured on its pixels: rows with ink, grouped into
// lines, each as wide as its leftmost to its rightmost ink.
std::vector<int> drawnLineWidths(QWidget& label) {
    const QImage image = label.grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    const auto ink = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                   std::abs(pixel.blue() - background.blue()) >
               120;
    };
    std::vector<int> widths;
    bool inLine = false;
    int left = image.width();
    int right = -1;
    for (int y = 0; y <= image.height(); ++y) {
        int rowLeft = image.width();
        int rowRight = -1;
        for (int x = 0; y < image.height() && x < image.width(); ++x) {
            if (ink(x, y)) {
                rowLeft = std::min(rowLeft, x);
                rowRight = std::max(rowRight, x);
            }
        }
        if (rowRight >= 0) {
            inLine = true;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (inLine) {
            widths.push_back(right - left + 1);
            inLine = false;
            left = image.width();
            right = -1;
        }
    }
    return widths;
}

// A sentence that needs two lines at the label's width is broken into two lines of about even length, not
// a full line and one word left alone on the next; one that fits stays on one line. Measured on the drawn
// pixels, for a width that leaves the last word alone when the lines are not balanced.
TEST(TextLabelTest, ABalancedWrapLeavesNoWordAloneOnALine) {
    const QString sentence = QStringLiteral("Your transcriptions will appear here");
    const QFontMetrics metrics(TextLabel(sentence).font());
    const int orphaning = metrics.horizontalAdvance(QStringLiteral("Your transcriptions will appear")) + 8;
    const struct {
        const char* what;
        bool balanced;
        int width;
        std::size_t lines;
        double shortestToLongest;  // at least, or at most when not balanced
        bool rich = false;         // the first two words in bold markup, measured as drawn, not as tags
    } cases[] = {
        {"balanced, two lines", true, orphaning, 2, 0.6},
        {"not balanced: the word alone", false, orphaning, 2, 0.35},
        {"balanced, room for one line", true, metrics.horizontalAdvance(sentence) + 20, 1, 1.0},
        {"balanced markup, two lines", true, orphaning + 20, 2, 0.6, true},
    };
    for (const auto& c : cases) {
        TextLabel label(sentence);
        if (c.rich) {
            label.setTextFormat(Qt::RichText);
            label.setText(QStringLiteral("<b>Your transcriptions</b> will appear here"));
        }
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label.setBalancedWrap(c.balanced);
        label.resize(c.width, label.heightForWidth(c.width));
        const std::vector<int> widths = drawnLineWidths(label);
        ASSERT_EQ(widths.size(), c.lines) << c.what;
        const auto [shortest, longest] = std::minmax_element(widths.begin(), widths.end());
        const double ratio = static_cast<double>(*shortest) / *longest;
        if (c.balanced) {
            EXPECT_GE(ratio, c.shortestToLongest) << c.what;
        } else {
            EXPECT_LE(ratio, c.shortestToLongest) << c.what;
        }
    }
}

// The colour the label's letters are drawn in: of the pixels of a large bold text, the one farthest from
// the background.
QColor letterColour(QWidget& label) {
    const QImage image = label.grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    QColor farthest = background;
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int colourDistance = std::abs(pixel.red() - background.red()) +
                                       std::abs(pixel.green() - background.green()) +
                                       std::abs(pixel.blue() - background.blue());
            if (colourDistance > best) {
                best = colourDistance;
                farthest = pixel;
            }
        }
    }
    return farthest;
}

// A label is often placed inside a button (a row that reacts to clicks): it must still draw in its own
// tone or colour there, and only an explanation asked to stay readable keeps its colour when disabled.
TEST(TextLabelTest, DrawsItsToneOrColourInsideAButtonAndWhenDisabled) {
    Appearance::apply(QStringLiteral("light"));
    const QPalette palette = Appearance::lightPalette();
    const QColor blue = QVColors::hue(QVColors::Hue::blue, palette);
    const QColor disabledGrey = palette.color(QPalette::Disabled, QPalette::WindowText);
    struct Case {
        const char* name;
        std::optional<QColor> colour;  // else the secondary tone
        bool enabled;
        bool readableWhenDisabled;
        QColor expected;
    };
    const Case cases[] = {
        {"a coloured summary", blue, true, false, blue},
        {"a secondary caption", std::nullopt, true, false, {}},  // the tone over the button, below
        {"a disabled caption", blue, false, false, disabledGrey},
        {"a disabled explanation that stays readable", blue, false, true, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton button;
        auto* layout = new QHBoxLayout(&button);
        auto* label = new TextLabel(QStringLiteral("HMW"), TextStyle::title1, QVColors::Tone::secondary);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        layout->addWidget(label);
        if (c.colour) {
            label->setColour(*c.colour);
        }
        label->setReadableWhenDisabled(c.readableWhenDisabled);
        button.setEnabled(c.enabled);
        button.resize(button.sizeHint());
        QColor expected = c.expected;
        if (!c.colour) {
            expected = over(QVColors::tone(QVColors::Tone::secondary, palette), palette.color(QPalette::Button));
        }
        EXPECT_LE(colourDistance(letterColour(*label), expected), 24)
            << letterColour(*label).name().toStdString() << " instead of " << expected.name().toStdString();
    }
}

}  // namespace
