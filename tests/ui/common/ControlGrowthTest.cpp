// The shared controls drawn around words grow with a larger desktop font: their labels keep the same
// share of air to the edge at 16 px as at the design's 13, instead of touching the border (a tab strip,
// a segmented picker, the pages' buttons), and the chevrons beside section titles grow like the titles.
// A button that cannot be pressed reads as such in both appearances: its tint goes. The parts the style and
// the shared widgets draw beside words (a combo box's air and arrow, a search field's clear symbol) are
// measured on their pixels at the design's font and larger ones. A button restyled after an appearance
// switch takes the new appearance.
#include "support/ColourDistance.h"
#include "ui/AppearanceSwitch.h"
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/DisclosureChevron.h"
#include "ui/common/LinkButton.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

QuelvoxStyle& style() {
    static QuelvoxStyle quelvox;
    return quelvox;
}

// What a control of the table gives at one font: its height and the line of the words it holds.
struct Measure {
    int height;
    int line;
    int pixels;
    // The air above and below the line, as a share of the words' size.
    double room() const { return (height - line) / 2.0 / pixels; }
};

struct Control {
    const char* name;
    std::function<Measure()> measure;
};

Measure button(ButtonStyle::Size size, bool prominent) {
    QPushButton button(QStringLiteral("Reset Statistics"));
    if (prominent) {
        ButtonStyle::prominent(&button, QVColors::accent(button.palette()), size);
    } else {
        ButtonStyle::bordered(&button, size);
    }
    button.ensurePolished();
    const QFont label = TextStyles::font(size == ButtonStyle::Size::small ? TextStyle::callout : TextStyle::body);
    return {button.sizeHint().height(), QFontMetrics(label).height(), label.pixelSize()};
}

// A button in the application's own style, a symbol before its words ("Preview", "Refresh Devices").
Measure styledButton() {
    QPushButton button(Symbol::icon(QStringLiteral("play.fill"), Qt::black), QStringLiteral("Preview"));
    button.setStyle(&style());
    TextStyles::apply(&button, TextStyle::body);
    return {button.sizeHint().height(), QFontMetrics(button.font()).height(), button.font().pixelSize()};
}

Measure picker(bool large) {
    SegmentedPicker picker({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")},
                           large ? 0 : 300);
    picker.setLarge(large);
    return {picker.sizeHint().height(), QFontMetrics(picker.font()).height(), picker.font().pixelSize()};
}

// A framed text field and a combo box beside it, in the application's style.
Measure field(bool combo) {
    std::unique_ptr<QWidget> widget;
    if (combo) {
        auto* box = new QComboBox;
        box->addItem(QStringLiteral("Right Control"));
        widget.reset(box);
    } else {
        widget = std::make_unique<QLineEdit>(QStringLiteral("Right Alt"));
    }
    widget->setStyle(&style());
    TextStyles::apply(widget.get(), TextStyle::body);
    return {widget->sizeHint().height(), QFontMetrics(widget->font()).height(), widget->font().pixelSize()};
}

const Control kControls[] = {
    {"text field", [] { return field(false); }},
    {"combo box", [] { return field(true); }},
    {"small bordered button", [] { return button(ButtonStyle::Size::small, false); }},
    {"regular bordered button", [] { return button(ButtonStyle::Size::regular, false); }},
    {"small prominent button", [] { return button(ButtonStyle::Size::small, true); }},
    {"button with a symbol", styledButton},
    {"segmented picker", [] { return picker(false); }},
    {"tab strip", [] { return picker(true); }},
};

TEST(ControlGrowthTest, LabelsKeepTheirAirToTheEdgeAtALargerFont) {
    Appearance::apply(QStringLiteral("light"));
    const ApplicationFont restore;
    for (const Control& control : kControls) {
        SCOPED_TRACE(control.name);
        ApplicationFont::setPixels(13);
        const Measure design = control.measure();
        ApplicationFont::setPixels(16);
        const Measure larger = control.measure();
        EXPECT_GT(larger.pixels, design.pixels) << "the words themselves grew";
        EXPECT_GT(larger.height, design.height);
        // Half a pixel of rounding, no more.
        EXPECT_GE(larger.room() + 0.5 / larger.pixels, design.room())
            << "room " << larger.room() << " at 16 px against " << design.room() << " at 13 px";
    }
}

// A control of the table at one font: the air beside its words (the narrowest, where it holds several) and
// the words' size.
struct Beside {
    int air;
    int pixels;
    double room() const { return static_cast<double>(air) / pixels; }
};

struct SideControl {
    const char* name;
    std::function<Beside()> measure;
};

// A button in the application's style, wider than Fusion's least width for a button with words.
Beside styledButtonSides(const QString& words) {
    QPushButton button(words);
    button.setStyle(&style());
    TextStyles::apply(&button, TextStyle::callout);
    const QFontMetrics metrics(button.font());
    return {(button.sizeHint().width() - metrics.horizontalAdvance(words)) / 2, button.font().pixelSize()};
}

// Where the caret stands before the first letter of a framed text field, from its left edge.
Beside fieldSide() {
    QLineEdit field(QStringLiteral("Right Alt"));
    field.setStyle(&style());
    TextStyles::apply(&field, TextStyle::body);
    field.resize(field.sizeHint());
    field.setCursorPosition(0);
    return {field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), field.font().pixelSize()};
}

// The narrowest air between a segment's edge and its words.
Beside segmentSides(const QStringList& choices, int width) {
    SegmentedPicker picker(choices, width);
    picker.resize(picker.sizeHint());
    const QFontMetrics metrics(picker.font());
    int air = picker.width();
    for (int i = 0; i < choices.size(); ++i) {
        air = std::min(air, (picker.segmentRect(i).width() - metrics.horizontalAdvance(choices.at(i))) / 2);
    }
    return {air, picker.font().pixelSize()};
}

const SideControl kSideControls[] = {
    {"button", [] { return styledButtonSides(QStringLiteral("Check Permissions Again")); }},
    {"text field", fieldSide},
    {"picker of the design's width",
     [] { return segmentSides({QStringLiteral("Default"), QStringLiteral("On"), QStringLiteral("Off")}, 180); }},
    {"picker as wide as its words",
     [] {
         return segmentSides({QStringLiteral("Clean up"), QStringLiteral("Formal"), QStringLiteral("Custom")}, 0);
     }},
};

TEST(ControlGrowthTest, LabelsKeepTheirAirBesideThemAtALargerFont) {
    Appearance::apply(QStringLiteral("light"));
    const ApplicationFont restore;
    for (const SideControl& control : kSideControls) {
        SCOPED_TRACE(control.name);
        ApplicationFont::setPixels(13);
        const Beside design = control.measure();
        ApplicationFont::setPixels(16);
        const Beside larger = control.measure();
        EXPECT_GT(larger.pixels, design.pixels) << "the words themselves grew";
        EXPECT_GT(larger.air, design.air);
        // A pixel of rounding, no more.
        EXPECT_GE(larger.room() + 1.0 / larger.pixels, design.room())
            << larger.air << " px beside " << larger.pixels << " px words against " << design.air << " beside "
            << design.pixels;
    }
}

TEST(ControlGrowthTest, AChevronGrowsWithTheTitleBesideIt) {
    const ApplicationFont restore;
    ApplicationFont::setPixels(13);
    const DisclosureChevron design(10, 0);
    ApplicationFont::setPixels(16);
    const DisclosureChevron larger(10, 0);
    EXPECT_EQ(design.width(), 10);
    EXPECT_EQ(larger.width(), 12) << "10 px beside 13 px words, 12 beside 16";
    EXPECT_EQ(larger.width(), larger.height());
}

// A check box's, a radio button's and a switch's own part grows with its words: with a larger desktop font,
// and with words set larger than the body's (a headline box) at any desktop font; never below the design.
TEST(ControlGrowthTest, IndicatorsAndSwitchesGrowWithTheirWords) {
    const ApplicationFont restore;
    struct Part {
        const char* name;
        std::function<int(const QFont&)> side;  // the part's height beside words of that font
    };
    const Part parts[] = {
        {"check box",
         [](const QFont& font) {
             QCheckBox box(QStringLiteral("Enable polish"));
             box.setStyle(&style());
             box.setFont(font);
             return QuelvoxStyle::indicatorSide(&box);
         }},
        {"radio button",
         [](const QFont& font) {
             QRadioButton radio(QStringLiteral("LM Studio / Ollama"));
             radio.setStyle(&style());
             radio.setFont(font);
             return style().pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &radio);
         }},
        {"switch",
         [](const QFont& font) {
             ToggleSwitch toggle(QStringLiteral("Enable polish"));
             toggle.setFont(font);
             toggle.resize(toggle.sizeHint());
             EXPECT_LE(toggle.trackRect().height(), toggle.height()) << "the track fits its row";
             EXPECT_GT(toggle.trackRect().width(), toggle.trackRect().height());
             return toggle.trackRect().height();
         }},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        ApplicationFont::setPixels(13);
        QFont words = QApplication::font();
        words.setPixelSize(13);
        const int design = part.side(words);
        words.setPixelSize(20);
        const int largerWords = part.side(words);
        words.setPixelSize(9);
        EXPECT_EQ(part.side(words), design) << "smaller words keep the design's part";
        ApplicationFont::setPixels(16);
        words = QApplication::font();
        const int largerDesktop = part.side(words);
        EXPECT_GE(design, 14);
        EXPECT_GE(largerWords, design * 20 / 13) << design << " beside 13 px words";
        EXPECT_GE(largerDesktop, design * 16 / 13) << design << " at the design's desktop font";
    }
}

// The runs of columns, from `from` to `to`, with ink along the middle band of `image`: pixels that stand
// apart from `plate` by more than the antialiasing of an edge.
QList<std::pair<int, int>> inkRuns(const QImage& image, const QColor& plate, int from, int to) {
    QList<std::pair<int, int>> runs;
    for (int x = from; x < to; ++x) {
        bool ink = false;
        for (int y = image.height() / 4; y < image.height() * 3 / 4 && !ink; ++y) {
            ink = std::abs(qGray(image.pixel(x, y)) - qGray(plate.rgb())) > 60;
        }
        if (ink && !runs.isEmpty() && runs.last().second == x) {
            runs.last().second = x + 1;
        } else if (ink) {
            runs.append({x, x + 1});
        }
    }
    return runs;
}

// A combo box in the application's style as a page sets it, drawn: the air before its words, its arrow's
// width and the air after the arrow.
struct ComboParts {
    int airBefore = 0;
    int arrow = 0;
    int airAfter = 0;
};

ComboParts drawnCombo() {
    QComboBox box;
    box.setStyle(&style());
    box.addItem(QStringLiteral("Week"));
    TextStyles::apply(&box, TextStyle::body);
    box.resize(box.sizeHint());
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(box.palette().color(QPalette::Window));
    box.render(&image);
    // Inside the frame's line and its antialiasing.
    constexpr int kFrame = 3;
    const QColor plate = image.pixelColor(kFrame, image.height() / 2);
    const auto runs = inkRuns(image, plate, kFrame, image.width() - kFrame);
    if (runs.size() < 2) {
        ADD_FAILURE() << "words and an arrow";
        return {};
    }
    return {runs.first().first, runs.last().second - runs.last().first, image.width() - runs.last().second};
}

// The clear button's symbol as drawn beside the search field's words: the width of its ink.
int drawnClearSymbol() {
    SearchField search(QStringLiteral("Search settings"));
    search.setText(QStringLiteral("mic"));
    search.resize(400, search.sizeHint().height());
    search.show();
    QToolButton* clear = search.clearButton();
    QImage image(clear->size(), QImage::Format_ARGB32);
    image.fill(search.palette().color(QPalette::Base));
    clear->render(&image);
    const auto runs = inkRuns(image, search.palette().color(QPalette::Base), 0, image.width());
    return runs.isEmpty() ? 0 : runs.last().second - runs.first().first;
}

// The arrow after a link that leaves the application ("Ollama ↗"), drawn: the height of its ink, right of
// the words.
int drawnLeavingArrow() {
    LinkButton link(QStringLiteral("Ollama \u2197"), QUrl(QStringLiteral("https://ollama.com")), TextStyle::body);
    link.resize(link.sizeHint());
    QImage image(link.size(), QImage::Format_ARGB32);
    const QColor page = link.palette().color(QPalette::Window);
    image.fill(page);
    link.render(&image);
    const int after = QFontMetrics(link.font()).horizontalAdvance(QStringLiteral("Ollama "));
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = after; x < image.width(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(page.rgb())) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

// Each part the style or a shared widget draws beside words, as a share of the words' size: drawn at the
// design's 13 px and at 16 and 20 it keeps that share (a pixel of rounding either way), where a part of
// fixed pixels stays as small beside larger words.
TEST(ControlGrowthTest, DrawnPartsBesideWordsGrowWithThem) {
    Appearance::apply(QStringLiteral("dark"));
    const ApplicationFont restore;
    struct Part {
        const char* name;
        double share;  // of the words' size in pixels
        std::function<int()> measure;
    };
    const Part parts[] = {
        {"the air before a combo box's words", 8.0 / 13, [] { return drawnCombo().airBefore; }},
        {"a combo box's arrow", 0.72, [] { return drawnCombo().arrow; }},
        {"the air after a combo box's arrow", 8.0 / 13, [] { return drawnCombo().airAfter; }},
        {"the search field's clear symbol", 12.5 / 13, drawnClearSymbol},
        {"the arrow after a link that leaves the application", 0.72, drawnLeavingArrow},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        for (const int pixels : {13, 16, 20}) {
            SCOPED_TRACE(pixels);
            ApplicationFont::setPixels(pixels);
            const double wanted = part.share * pixels;
            const int drawn = part.measure();
            EXPECT_GE(drawn, std::floor(wanted) - 1) << drawn << " px beside " << pixels << " px words";
            EXPECT_LE(drawn, std::ceil(wanted) + 1) << drawn << " px beside " << pixels << " px words";
        }
    }
}

// The plate's colour a little inside its left edge, clear of the words.
QColor plate(QPushButton& button) {
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(button.palette().color(QPalette::Window));
    button.render(&image);
    return image.pixelColor(4, image.height() / 2);
}

TEST(ControlGrowthTest, AProminentButtonThatCannotBePressedDropsItsTint) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        QPushButton send(QStringLiteral("Send"));
        QPushButton cancel(QStringLiteral("Cancel"));
        ButtonStyle::prominent(&send, QVColors::accent(send.palette()));
        ButtonStyle::bordered(&cancel);
        const QColor enabled = plate(send);
        send.setEnabled(false);
        cancel.setEnabled(false);
        const QColor disabled = plate(send);
        EXPECT_EQ(disabled, plate(cancel)) << "like any button that cannot be pressed";
        EXPECT_GT(enabled.saturation(), 100) << enabled.name().toStdString();
        EXPECT_LT(disabled.saturation(), 40) << "no accent left in " << disabled.name().toStdString();
    }
}

// Restyled after an appearance switch, as a page does, a button is drawn in the new appearance also where
// the page gives no palette: the button's own palette still holds its first style sheet's colours.
TEST(ControlGrowthTest, AButtonRestyledAfterAnAppearanceSwitchTakesTheNewOne) {
    Appearance::apply(QStringLiteral("light"));
    QWidget page;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &page);
    auto* add = new QPushButton(QStringLiteral("Add"), &page);
    add->setEnabled(false);
    const auto style = [&] {
        ButtonStyle::bordered(cancel);
        ButtonStyle::prominent(add, QColor(Qt::blue), ButtonStyle::Size::small, QStringLiteral("plus"));
    };
    style();
    switchAppearanceBothWays([&](const QPalette& palette) {
        style();
        EXPECT_LE(colourDistance(plate(*cancel), palette.color(QPalette::Button)), 6);
        EXPECT_LE(colourDistance(plate(*add), ButtonStyle::disabledFill(palette)), 6) << "Add cannot be pressed";
    });
}

// A symbol before a button's words keeps off the first letter, at the design's font and a larger one.
TEST(ControlGrowthTest, AButtonsSymbolKeepsOffItsWords) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        QPushButton button(Symbol::icon(QStringLiteral("play.fill"), Qt::black), QStringLiteral("Preview"));
        button.setStyle(&style());
        QPalette colours = button.palette();
        colours.setColor(QPalette::Button, Qt::white);
        colours.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(colours);
        button.resize(button.sizeHint());
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        button.render(&image);
        // Columns with ink along the middle band, from the left edge's inside to the right's.
        QList<bool> inked;
        for (int x = 3; x < image.width() - 3; ++x) {
            bool ink = false;
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
                ink = ink || qGray(image.pixel(x, y)) < 128;
            }
            inked << ink;
        }
        // The first run of ink is the symbol; the gap after it, up to the next ink, is the air before "P".
        const qsizetype symbolStart = inked.indexOf(true);
        ASSERT_GE(symbolStart, 0);
        const qsizetype symbolEnd = inked.indexOf(false, symbolStart);
        const qsizetype wordsStart = inked.indexOf(true, symbolEnd);
        ASSERT_GT(wordsStart, symbolEnd);
        EXPECT_GE(wordsStart - symbolEnd, pixels / 3) << "air between the symbol and the words";
    }
}

}  // namespace
