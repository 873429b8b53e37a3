// The scroll bars of every list and page: a handle a user can see in both appearances, and a bar that
// still scrolls as bars do (drag, page clicks) without the arrow buttons it no longer draws.
#include "support/ContrastRatio.h"
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct Bar {
    explicit Bar(const QPalette& palette) {
        bar.setPalette(palette);
        bar.setRange(0, 900);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
    }
    QRect part(QStyle::SubControl control) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.upsideDown = bar.invertedAppearance();
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
    }
    // The bar is clear: what lies behind it (a list's base or a page's window colour) shows through.
    QImage rendered(const QColor& behind) {
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(behind);
        bar.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
    QScrollBar bar{Qt::Vertical};
};

TEST(QuelvoxStyleTest, TheHandleStandsOutInBothAppearances) {
    for (const auto& [name, palette] :
         {std::pair{"light", Appearance::lightPalette()}, std::pair{"dark", Appearance::darkPalette()}}) {
        SCOPED_TRACE(name);
        Appearance::apply(QString::fromLatin1(name));
        Bar bar(palette);
        const QRect handle = bar.part(QStyle::SC_ScrollBarSlider);
        ASSERT_FALSE(handle.isEmpty());
        for (const QPalette::ColorRole behind : {QPalette::Base, QPalette::Window}) {
            const QImage image = bar.rendered(palette.color(behind));
            const QColor inside = image.pixelColor(handle.center());
            const QColor track = image.pixelColor(handle.center().x(), bar.bar.height() - 4);
            // The 3:1 asked of the parts of a control a user must find.
            EXPECT_GE(contrastRatio(inside, track), 3.0)
                << inside.name().toStdString() << " on " << track.name().toStdString();
        }
    }
}

// A slider's track ends under its knob: at 100 % (and at 0) no stub of it shows past the knob, in either
// direction and at a larger desktop font too. The middle row, where the track runs, reaches no further out
// than the knob does just above the track.
TEST(QuelvoxStyleTest, ASlidersTrackEndsUnderItsKnobAtEitherEnd) {
    const ApplicationFont restore;
    Appearance::apply(QStringLiteral("light"));
    const QColor behind = Appearance::lightPalette().color(QPalette::Window);
    // The outermost drawn pixel of a row, towards the right or the left.
    const auto outermost = [&](const QImage& image, int y, bool right) {
        for (int step = 0; step < image.width(); ++step) {
            const int x = right ? image.width() - 1 - step : step;
            if (contrastRatio(image.pixelColor(x, y), behind) > 1.1) {
                return x;
            }
        }
        return right ? -1 : image.width();
    };
    struct Case {
        int pixels;
        int value;
        bool upsideDown;
        bool atRight;  // where the knob stands
    };
    const Case cases[] = {
        {13, 100, false, true}, {13, 0, false, false}, {13, 100, true, false}, {16, 100, false, true},
        {16, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px, value " << c.value << (c.upsideDown ? " inverted" : ""));
        ApplicationFont::setPixels(c.pixels);
        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(c.value);
        slider.setInvertedAppearance(c.upsideDown);
        slider.resize(200, slider.sizeHint().height());
        QImage image(slider.size(), QImage::Format_ARGB32);
        image.fill(behind);
        slider.render(&image, {}, {}, QWidget::DrawChildren);
        const int middle = slider.height() / 2;
        // Just above the track (4 px thick at 13 px, more at a larger font), the knob alone.
        const int aboveTrack = middle - 4 * c.pixels / 13;
        const int track = outermost(image, middle, c.atRight);
        const int knob = outermost(image, aboveTrack, c.atRight);
        ASSERT_TRUE(knob >= 0 && knob < image.width()) << "the knob is drawn";
        if (c.atRight) {
            EXPECT_LE(track, knob + 1) << "the track shows past the knob";
        } else {
            EXPECT_GE(track, knob - 1) << "the track shows past the knob";
        }
    }
}

TEST(QuelvoxStyleTest, TheBarScrollsByHandleAndPageWithoutArrowButtons) {
    Appearance::apply(QStringLiteral("light"));
    Bar bar(Appearance::lightPalette());
    const int height = bar.bar.height();
    EXPECT_TRUE(bar.part(QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(bar.part(QStyle::SC_ScrollBarSubLine).isEmpty());
    // A tenth of the content shown: a tenth of the track, from the very top.
    QRect handle = bar.part(QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(handle.top(), 0);
    EXPECT_NEAR(handle.height(), height / 10, 1);

    bar.bar.show();
    QTest::mouseClick(&bar.bar, Qt::LeftButton, {}, QPoint(bar.bar.width() / 2, height - 5));
    EXPECT_EQ(bar.bar.value(), 100) << "a click below the handle moves one page";

    bar.bar.setValue(900);
    handle = bar.part(QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(handle.bottom(), height - 1) << "at the end the handle touches the end";

    bar.bar.setValue(0);
    handle = bar.part(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&bar.bar, Qt::LeftButton, {}, handle.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(handle.center().x(), handle.center().y() + height / 2),
                     bar.bar.mapToGlobal(QPointF(handle.center().x(), handle.center().y() + height / 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar.bar, &move);
    QTest::mouseRelease(&bar.bar, Qt::LeftButton, {}, QPoint(handle.center().x(), handle.center().y() + height / 2));
    EXPECT_NEAR(bar.bar.value(), 500, 20) << "dragging the handle half the track scrolls half the range";
}

// Where typed words begin, end, top and bottom in a field: the pixels that differ from the same field
// empty. Empty when nothing differs.
QRect wordsIn(QLineEdit& field) {
    const QString text = field.text();
    field.resize(field.sizeHint().expandedTo(QSize(200, 0)));
    const QImage typed = field.grab().toImage();
    field.setText({});
    const QImage empty = field.grab().toImage();
    field.setText(text);
    QRect words;
    for (int y = 0; y < typed.height(); ++y) {
        for (int x = 0; x < typed.width(); ++x) {
            if (typed.pixel(x, y) != empty.pixel(x, y)) {
                words |= QRect(x, y, 1, 1);
            }
        }
    }
    return words;
}

// A text field's words, and a selection of them, keep clear of its edge, as a field's words do on every
// desktop: Fusion set them two pixels from it, so a selection ran into the focus ring.
TEST(QuelvoxStyleTest, TypedWordsSitClearOfTheFieldsEdge) {
    Appearance::apply(QStringLiteral("light"));
    QLineEdit field(QStringLiteral("Hg kubectl"));
    const QRect words = wordsIn(field);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_GE(words.left(), 6) << "from the left edge";
    EXPECT_GE(words.top(), 4) << "from the top edge";
    EXPECT_GE(field.height() - 1 - words.bottom(), 4) << "from the bottom edge";

    // Without an edge of its own (the search field's line) a field keeps Fusion's room: its plate is
    // drawn around it.
    QLineEdit bare(QStringLiteral("Hg kubectl"));
    bare.setFrame(false);
    EXPECT_LT(wordsIn(bare).left(), words.left());
}

// How many pixel rows of a checked box's picture hold its accent fill: the box's height.
int checkedBoxHeight() {
    QCheckBox box(QStringLiteral("Floating Window"));
    box.setChecked(true);
    box.resize(box.sizeHint());
    const QImage image = box.grab().toImage();
    const QColor accent = QVColors::accent(box.palette());
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (contrastRatio(image.pixelColor(x, y), accent) < 1.1) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// With a larger desktop font a check box grows with its words: a 13-pixel box beside 20-pixel bold words
// looked like a speck and was as hard to hit.
TEST(QuelvoxStyleTest, CheckBoxesGrowWithTheirWords) {
    Appearance::apply(QStringLiteral("light"));
    int designed = 0;
    int larger = 0;
    {
        const ApplicationFont restore;
        ApplicationFont::setPixels(13);
        designed = checkedBoxHeight();
        ApplicationFont::setPixels(20);
        larger = checkedBoxHeight();
    }
    ASSERT_GT(designed, 6);
    EXPECT_GE(larger, designed * 20 / 13 - 1) << designed << " at 13 px";
}

// A check box and a radio button read as what they are in each state, in both appearances: chosen ones in
// the accent with a white mark; ones that cannot be changed without the accent, on a plate unlike an enabled
// one's, yet with their mark still plain; the radio's dot at its centre, where it was once greyed to nothing.
TEST(QuelvoxStyleTest, IndicatorsReadAsTheirStateInBothAppearances) {
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<QAbstractButton>()> make;
    };
    const Kind kinds[] = {
        {"check box", [] { return std::make_unique<QCheckBox>(QStringLiteral("Enable polish")); }},
        {"radio button", [] { return std::make_unique<QRadioButton>(QStringLiteral("LM Studio / Ollama")); }},
    };
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(look) + " " + kind.name);
            // The strongest ink inside the indicator's edge (its mark, if any), and its plate just inside the
            // edge at mid-height, clear of the mark, for each state.
            const auto paint = [&](bool checked, bool enabled) {
                const std::unique_ptr<QAbstractButton> button = kind.make();
                button->setChecked(checked);
                button->setEnabled(enabled);
                button->resize(button->sizeHint());
                const QImage image = button->grab().toImage();
                QStyleOptionButton option;
                option.initFrom(button.get());
                const bool radio = qobject_cast<QRadioButton*>(button.get()) != nullptr;
                const QRect indicator = button->style()->subElementRect(
                    radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button.get());
                const QRect inner = indicator.adjusted(3, 3, -3, -3);
                const QColor plate = image.pixelColor(inner.right(), indicator.center().y());
                QColor mark = plate;
                for (int y = inner.top(); y <= inner.bottom(); ++y) {
                    for (int x = inner.left(); x <= inner.right(); ++x) {
                        if (contrastRatio(image.pixelColor(x, y), plate) > contrastRatio(mark, plate)) {
                            mark = image.pixelColor(x, y);
                        }
                    }
                }
                return std::pair{mark, plate};
            };
            const QColor accent = QVColors::accent(QApplication::palette());
            const auto [onMark, onFill] = paint(true, true);
            EXPECT_LT(contrastRatio(onFill, accent), 1.1) << "a chosen one takes the accent";
            EXPECT_GT(contrastRatio(onMark, onFill), 3.0) << "its mark stands on it";

            const auto [offCentre, offFill] = paint(false, true);
            const auto [disabledOffCentre, disabledOffFill] = paint(false, false);
            EXPECT_NE(disabledOffFill, offFill) << "one that cannot be changed looks it";
            const auto [disabledOnMark, disabledOnFill] = paint(true, false);
            EXPECT_LT(disabledOnFill.saturation(), 40) << "no accent: it cannot be changed";
            EXPECT_GT(contrastRatio(disabledOnMark, disabledOnFill), 2.0) << "yet plainly ticked or chosen";
            EXPECT_LT(contrastRatio(offCentre, offFill), 1.1) << "an empty one has no mark";
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace

// A message box's sign is drawn in its state's colour and stands out from the box as a graphic must (3:1):
// Fusion's own bitmaps were of another look, and the dark appearance got the light one's.
TEST(QuelvoxStyleTest, MessageBoxSignsAreOurSymbolsInTheirStatesColour) {
    const struct {
        QMessageBox::Icon icon;
        QVColors::Hue hue;
    } signs[] = {{QMessageBox::Warning, QVColors::Hue::orange},
                 {QMessageBox::Critical, QVColors::Hue::red},
                 {QMessageBox::Information, QVColors::Hue::blue},
                 {QMessageBox::Question, QVColors::Hue::blue}};
    for (const auto& [name, palette] :
         {std::pair{"light", Appearance::lightPalette()}, std::pair{"dark", Appearance::darkPalette()}}) {
        Appearance::apply(QString::fromLatin1(name));
        for (const auto& sign : signs) {
            SCOPED_TRACE(std::string(name) + " sign " + std::to_string(static_cast<int>(sign.icon)));
            QMessageBox box(sign.icon, QStringLiteral("Quelvox"), QStringLiteral("Something happened"));
            const QImage image = box.iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            // The sign's own colour: its most opaque pixel (edges are blended with nothing).
            QColor strongest(Qt::transparent);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() > strongest.alpha()) {
                        strongest = pixel;
                    }
                }
            }
            ASSERT_EQ(strongest.alpha(), 255);
            const QColor expected = QVColors::hue(sign.hue, palette);
            EXPECT_LE(std::abs(strongest.red() - expected.red()) + std::abs(strongest.green() - expected.green()) +
                          std::abs(strongest.blue() - expected.blue()),
                      12)
                << strongest.name().toStdString() << " for " << expected.name().toStdString();
            EXPECT_GE(contrastRatio(strongest, palette.color(QPalette::Window)), 3.0);
        }
    }
}
