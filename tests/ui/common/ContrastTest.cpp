// What a user must be able to read and find on every page, in both appearances: text in the shared tones
// and hues at 4.5:1, and the edges and tracks of the shared controls at 3:1, measured on each surface
// text sits on (the window, a field or list, a card, the sidebar). The card is rendered, not assumed.
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/Card.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/ToggleSwitch.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using QVColors::Hue;
using QVColors::Tone;

constexpr double kText = 4.5;
constexpr double kControl = 3.0;

struct Surface {
    const char* name;
    QColor colour;
};

struct Look {
    const char* name;
    QPalette palette;
};

const Look kLooks[] = {{"light", Appearance::lightPalette()}, {"dark", Appearance::darkPalette()}};

// The palest and the deepest pixel of a card's plate as the page shows it (its sheen runs from one
// corner to the other); `onACard`: of a card lying on another card, as a list of rows inside a section's
// card (the microphones of the Sound & Mic tab).
std::pair<QColor, QColor> cardExtremes(bool onACard = false) {
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(320, 220);
    auto* outer = new Card(&page);
    outer->setTracksHover(false);
    outer->setGeometry(30, 30, 260, 160);
    QRect plate(60, 60, 200, 100);  // in the page
    if (onACard) {
        auto* inner = new Card(outer);
        inner->setTracksHover(false);
        inner->setGeometry(plate.translated(-outer->pos()));
    }
    // A card paints its plate only while it is visible.
    page.show();
    const QImage image = page.grab().toImage();
    const QRect inside = plate.adjusted(4, 4, -4, -4);
    QColor palest = image.pixelColor(inside.topLeft());
    QColor deepest = palest;
    for (int y = inside.top(); y < inside.bottom(); y += 4) {
        for (int x = inside.left(); x < inside.right(); x += 4) {
            const QColor pixel = image.pixelColor(x, y);
            palest = relativeLuminance(pixel) > relativeLuminance(palest) ? pixel : palest;
            deepest = relativeLuminance(pixel) < relativeLuminance(deepest) ? pixel : deepest;
        }
    }
    return {palest, deepest};
}

std::vector<Surface> surfaces(const Look& look) {
    Appearance::apply(QString::fromLatin1(look.name));
    const auto [palest, deepest] = cardExtremes();
    const auto [palestRow, deepestRow] = cardExtremes(true);
    return {
        {"window", look.palette.color(QPalette::Window)},
        {"field", look.palette.color(QPalette::Base)},
        {"card (pale corner)", palest},
        {"card (deep corner)", deepest},
        {"card on a card (pale corner)", palestRow},
        {"card on a card (deep corner)", deepestRow},
        {"sidebar", QVColors::sidebarBackground(look.palette)},
    };
}

struct Role {
    const char* name;
    std::function<QColor(const QPalette&)> colour;
    double minimum;  // 0: decorative, measured nowhere (the reason is in the name)
};

const Role kContrastRoles[] = {
    {"primary tone", [](const QPalette& p) { return QVColors::tone(Tone::primary, p); }, kText},
    {"secondary tone", [](const QPalette& p) { return QVColors::tone(Tone::secondary, p); }, kText},
    {"tertiary tone", [](const QPalette& p) { return QVColors::tone(Tone::tertiary, p); }, kText},
    {"red", [](const QPalette& p) { return QVColors::hue(Hue::red, p); }, kText},
    {"orange (warnings)", [](const QPalette& p) { return QVColors::hue(Hue::orange, p); }, kText},
    {"yellow", [](const QPalette& p) { return QVColors::hue(Hue::yellow, p); }, kText},
    {"green (success)", [](const QPalette& p) { return QVColors::hue(Hue::green, p); }, kText},
    {"blue", [](const QPalette& p) { return QVColors::hue(Hue::blue, p); }, kText},
    {"purple", [](const QPalette& p) { return QVColors::hue(Hue::purple, p); }, kText},
    {"gray", [](const QPalette& p) { return QVColors::hue(Hue::gray, p); }, kText},
    {"accent as text", QVColors::accentForeground, kText},
    {"links", [](const QPalette& p) { return p.color(QPalette::Link); }, kText},
    {"control edge", QVColors::controlEdge, kControl},
    // Greyed out, and so quieter than any text that is on, but still to be read: what the control is.
    {"disabled text", [](const QPalette& p) { return p.color(QPalette::Disabled, QPalette::WindowText); }, kControl},
    {"disabled button text", [](const QPalette& p) { return p.color(QPalette::Disabled, QPalette::ButtonText); },
     kControl},
    {"disabled field text", [](const QPalette& p) { return p.color(QPalette::Disabled, QPalette::Text); }, kControl},
    // Decorative, never text: rules and inactive fills; the hairlines between sections and around cards;
    // the bright shades of bars, strips and capsules that carry their own dark text.
    {"quaternary tone: rules and inactive fills", [](const QPalette& p) { return QVColors::tone(Tone::quaternary, p); },
     0},
    {"separator and card border", Appearance::separatorColor, 0},
    {"vivid shades: bars, strips, capsules", [](const QPalette& p) { return QVColors::vivid(Hue::yellow, p); }, 0},
};

TEST(ContrastTest, TextTonesHuesAndLinksReadOnEverySurface) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            for (const Role& role : kContrastRoles) {
                if (role.minimum == 0) {
                    continue;
                }
                const QColor seen = over(role.colour(look.palette), surface.colour);
                EXPECT_GE(contrastRatio(seen, surface.colour), role.minimum)
                    << role.name << " on the " << look.name << " " << surface.name << " ("
                    << surface.colour.name().toStdString() << ")";
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A chosen row's words, down to its quietest, on the selection plate.
TEST(ContrastTest, TextTonesReadOnTheSelection) {
    for (const Look& look : kLooks) {
        const QColor plate = QVColors::accent(look.palette);
        for (const Tone tone : {Tone::primary, Tone::secondary, Tone::tertiary}) {
            const QColor seen = over(QVColors::selectedTone(tone, look.palette), plate);
            EXPECT_GE(contrastRatio(seen, plate), kText) << look.name << " tone " << static_cast<int>(tone);
        }
        // The lesser tones stay a step quieter than the primary where the plate leaves room for it.
        EXPECT_LE(QVColors::selectedTone(Tone::tertiary, look.palette).alphaF(),
                  QVColors::selectedTone(Tone::primary, look.palette).alphaF());
    }
}

// A fade chosen for a quieter look is kept where it reads and deepened only as far as it must.
TEST(ContrastTest, LegibleKeepsAFadeThatReadsAndDeepensOneThatDoesNot) {
    const QColor window = Appearance::lightPalette().color(QPalette::Window);
    const QColor text = Appearance::lightPalette().color(QPalette::WindowText);
    const QColor already = QVColors::withAlpha(text, 0.9);
    EXPECT_EQ(QVColors::legible(already, {window}), already);
    const QColor faint = QVColors::withAlpha(text, 0.3);
    const QColor deepened = QVColors::legible(faint, {window});
    EXPECT_GT(deepened.alphaF(), faint.alphaF());
    EXPECT_GE(contrastRatio(over(deepened, window), window), kText);
    EXPECT_LT(contrastRatio(over(QVColors::withAlpha(text, deepened.alphaF() - 0.05F), window), window), kText)
        << "no deeper than it takes";
    const QColor edge = QVColors::legible(faint, {window}, kControl);
    EXPECT_LT(edge.alphaF(), deepened.alphaF()) << "a shape needs less than words";
    EXPECT_GE(contrastRatio(over(edge, window), window), kControl);
}

TEST(ContrastTest, FilledPillsAndButtonsCarryReadableText) {
    for (const Hue hue : {Hue::red, Hue::orange, Hue::yellow, Hue::green, Hue::blue, Hue::purple, Hue::gray}) {
        const QColor fill = QVColors::solid(hue);
        EXPECT_EQ(QVColors::textOn(fill), QColor(Qt::white)) << fill.name().toStdString();
        EXPECT_GE(contrastRatio(Qt::white, fill), kText) << fill.name().toStdString();
        for (const Look& look : kLooks) {
            // A bright fill takes whichever of white and near black reads on it.
            const QColor bright = QVColors::vivid(hue, look.palette);
            EXPECT_GE(contrastRatio(QVColors::textOn(bright), bright), kText) << bright.name().toStdString();
        }
    }
    for (const Look& look : kLooks) {
        const QColor accent = QVColors::accent(look.palette);
        EXPECT_GE(contrastRatio(look.palette.color(QPalette::HighlightedText), accent), kText) << look.name;
    }
}

// The least contrast, against `surface`, of the strongest pixel found a few pixels inside each of the
// four sides of `box`: an edge or a filled track shows on all four.
double weakestSide(const QImage& image, const QRect& box, const QColor& surface) {
    const auto strongest = [&](QPoint from, QPoint step) {
        double best = 1;
        for (int i = 0; i < 3; ++i) {
            const QPoint at = from + step * i;
            best = std::max(best, contrastRatio(image.pixelColor(at), surface));
        }
        return best;
    };
    const QPoint centre = box.center();
    return std::min({strongest({box.left(), centre.y()}, {1, 0}), strongest({box.right(), centre.y()}, {-1, 0}),
                     strongest({centre.x(), box.top()}, {0, 1}), strongest({centre.x(), box.bottom()}, {0, -1})});
}

TEST(ContrastTest, CheckBoxesShowTheirEdgeInEveryState) {
    struct State {
        const char* name;
        QStyle::State flags;
    };
    const State states[] = {
        {"unchecked", QStyle::State_Enabled | QStyle::State_Off},
        {"checked", QStyle::State_Enabled | QStyle::State_On},
        {"partly checked", QStyle::State_Enabled | QStyle::State_NoChange},
        {"hovered", QStyle::State_Enabled | QStyle::State_Off | QStyle::State_MouseOver},
        {"disabled", QStyle::State_Off},
        {"disabled and checked", QStyle::State_On},
    };
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            for (const State& state : states) {
                QStyleOptionButton option;
                option.palette = look.palette;
                option.state = state.flags;
                option.rect = QRect(4, 4, 14, 14);
                QImage image(22, 22, QImage::Format_ARGB32);
                image.fill(surface.colour);
                QPainter painter(&image);
                QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
                painter.end();
                EXPECT_GE(weakestSide(image, option.rect, surface.colour), kControl)
                    << state.name << " on the " << look.name << " " << surface.name;
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST(ContrastTest, SwitchesShowTheirTrackInEveryState) {
    struct State {
        const char* name;
        bool checked;
        bool enabled;
    };
    const State states[] = {
        {"off", false, true}, {"on", true, true}, {"disabled off", false, false}, {"disabled on", true, false}};
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            for (const State& state : states) {
                ToggleSwitch toggle(QStringLiteral("Enable polish"));
                toggle.setChecked(state.checked);
                toggle.setEnabled(state.enabled);
                toggle.resize(toggle.sizeHint());
                QImage image(toggle.size(), QImage::Format_ARGB32);
                image.fill(surface.colour);
                toggle.render(&image, {}, {}, QWidget::DrawChildren);
                EXPECT_GE(weakestSide(image, toggle.trackRect(), surface.colour), kControl)
                    << state.name << " on the " << look.name << " " << surface.name;
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// Where text is typed and what is pressed: the edges of fields, text boxes, buttons and the pages' one
// search field stand out at 3:1 from every surface they sit on, at rest and with the focus.
TEST(ContrastTest, FieldsTextBoxesAndButtonsShowTheirEdge) {
    struct Control {
        const char* name;
        std::function<QWidget*()> make;
        bool focused;
    };
    const Control controls[] = {
        {"text field", [] { return new QLineEdit(QStringLiteral("typed")); }, false},
        {"focused text field", [] { return new QLineEdit(QStringLiteral("typed")); }, true},
        {"disabled text field",
         [] {
             auto* field = new QLineEdit(QStringLiteral("typed"));
             field->setEnabled(false);
             return field;
         },
         false},
        {"text box", [] { return new QPlainTextEdit(QStringLiteral("typed")); }, false},
        {"button", [] { return new QPushButton(QStringLiteral("Re-run")); }, false},
        {"search field", [] { return new SearchField(QStringLiteral("Search settings")); }, false},
    };
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            for (const Control& control : controls) {
                const std::unique_ptr<QWidget> widget(control.make());
                widget->resize(120, 60);
                if (control.focused) {
                    widget->setAttribute(Qt::WA_KeyboardFocusChange);
                    widget->show();
                    widget->activateWindow();
                    widget->setFocus();
                    QApplication::processEvents();
                }
                QImage image(widget->size(), QImage::Format_ARGB32);
                image.fill(surface.colour);
                widget->render(&image, {}, {}, QWidget::DrawChildren);
                const double minimum = std::string_view(control.name).starts_with("disabled") ? 1.5 : kControl;
                EXPECT_GE(weakestSide(image, widget->rect(), surface.colour), minimum)
                    << control.name << " on the " << look.name << " " << surface.name;
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A search field with nothing to search (an empty history) is disabled: its edge and its glass fade with
// its placeholder, so that no part of it looks live.
TEST(ContrastTest, ADisabledSearchFieldLooksDisabledThroughout) {
    for (const Look& look : kLooks) {
        Appearance::apply(QString::fromLatin1(look.name));
        const QColor window = look.palette.color(QPalette::Window);
        const auto drawn = [&](bool enabled) {
            SearchField field(QStringLiteral("Search transcriptions..."));
            field.setEnabled(enabled);
            field.resize(240, 36);
            QImage image(field.size(), QImage::Format_ARGB32);
            image.fill(window);
            field.render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        const QImage live = drawn(true);
        const QImage idle = drawn(false);
        const auto strongest = [&](const QImage& image, const QRect& area) {
            double best = 1;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    best = std::max(best, contrastRatio(image.pixelColor(x, y), look.palette.color(QPalette::Base)));
                }
            }
            return best;
        };
        const QRect edge(live.width() / 2, 0, 1, 2);
        const QRect glass(4, 4, 28, live.height() - 8);
        EXPECT_GE(weakestSide(live, live.rect(), window), kControl) << look.name << ": the live edge";
        EXPECT_LT(strongest(idle, edge), strongest(live, edge) - 0.5) << look.name << ": the edge fades";
        EXPECT_LT(strongest(idle, glass), strongest(live, glass) - 0.5) << look.name << ": the glass fades";
    }
    Appearance::apply(QStringLiteral("light"));
}

// A segmented picker (the settings' tabs, the theme, the microphone choice, the dictionary's tabs) sits
// on the window and on cards: the chosen choice's words read on its raised plate, the others on the track.
TEST(ContrastTest, SegmentedPickersReadOnEverySurface) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            SegmentedPicker picker({QStringLiteral("WWWW"), QStringLiteral("MMMM")}, 240);
            picker.setCurrentIndex(0);
            picker.resize(picker.sizeHint());
            QImage image(picker.size(), QImage::Format_ARGB32);
            image.fill(surface.colour);
            picker.render(&image, {}, {}, QWidget::DrawChildren);
            for (const int index : {0, 1}) {
                const QRect words = picker.segmentRect(index).adjusted(6, 4, -6, -4);
                EXPECT_GE(strongestContrast(image, imagePixels(image, words)), kText)
                    << (index == 0 ? "the chosen" : "an unchosen") << " segment on the " << look.name << " "
                    << surface.name;
            }
            // At rest (disabled) the choice is still the one that shows most, never fainter than the others, and
            // is still made out at 3:1.
            picker.setEnabled(false);
            QImage resting(picker.size(), QImage::Format_ARGB32);
            resting.fill(surface.colour);
            picker.render(&resting, {}, {}, QWidget::DrawChildren);
            const auto words = [&](int index) {
                return strongestContrast(resting,
                                         imagePixels(resting, picker.segmentRect(index).adjusted(6, 4, -6, -4)));
            };
            EXPECT_GE(words(0), words(1)) << "a disabled picker's choice on the " << look.name << " " << surface.name;
            EXPECT_GE(words(0), kControl) << "a disabled picker's choice on the " << look.name << " " << surface.name;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A segmented picker's words are set small on its tinted track (the settings' theme, a row's Default / On /
// Off): real words, whose thin strokes reach less of their colour than the wide letters above, each read at
// 4.5:1 on every surface the picker sits on, chosen or not (on the dark card the others fell to 4.3:1).
TEST(ContrastTest, ASegmentedPickersSmallWordsReadOnItsTrack) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            SegmentedPicker picker({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Off")}, 300);
            picker.setCurrentIndex(1);
            picker.resize(picker.sizeHint());
            QImage image(picker.size(), QImage::Format_ARGB32);
            image.fill(surface.colour);
            picker.render(&image, {}, {}, QWidget::DrawChildren);
            for (const int index : {0, 1, 2}) {
                const QRect words = picker.segmentRect(index).adjusted(4, 3, -4, -3);
                EXPECT_GE(strongestContrast(image, imagePixels(image, words)), kText)
                    << "segment " << index << " on the " << look.name << " " << surface.name;
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A button tinted through its palette (the chosen preset of a row) is drawn flat in that tint, so its
// words keep the contrast the tint has with them.
TEST(ContrastTest, AButtonTintedWithTheAccentCarriesReadableWords) {
    for (const Look& look : kLooks) {
        Appearance::apply(QString::fromLatin1(look.name));
        QPushButton button(QStringLiteral("Default"));
        QPalette tinted = QApplication::palette();
        tinted.setColor(QPalette::Button, QVColors::accent(tinted));
        tinted.setColor(QPalette::ButtonText, tinted.color(QPalette::HighlightedText));
        button.setPalette(tinted);
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage();
        EXPECT_GE(strongestContrast(image, imagePixels(image, button.rect().adjusted(3, 3, -3, -3))), kText)
            << look.name;
    }
    Appearance::apply(QStringLiteral("light"));
}

// The chosen choice of a segmented picker stands out from the others at 3:1 (a plate a shade paler than the
// track went unseen at 1.2:1), and the track's edge from whatever the picker sits on.
TEST(ContrastTest, ASegmentedPickersChoiceStandsOutFromTheOthers) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            SegmentedPicker picker({QStringLiteral("Clean up"), QStringLiteral("Email"), QStringLiteral("Notes")}, 300);
            picker.setCurrentIndex(1);
            picker.resize(picker.sizeHint());
            QImage image(picker.size(), QImage::Format_ARGB32);
            image.fill(surface.colour);
            picker.render(&image, {}, {}, QWidget::DrawChildren);
            // The chosen plate's rim and fill, on its leading side, against the unchosen neighbours' plates.
            const QRect chosen = picker.segmentRect(1);
            const QRect rim(chosen.left(), chosen.top() + 4, 6, chosen.height() - 8);
            for (const int other : {0, 2}) {
                const QRect segment = picker.segmentRect(other);
                const QColor unchosen = image.pixelColor(segment.left() + 5, segment.center().y());
                EXPECT_GE(strongestContrastOn(image, rim, unchosen), kControl)
                    << "the chosen plate against an unchosen one on the " << look.name << " " << surface.name;
            }
            EXPECT_GE(weakestSide(image, picker.rect(), surface.colour), kControl)
                << "the track's edge on the " << look.name << " " << surface.name;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// The default button (what Return presses) is filled with the accent: the plate stands out at 3:1 from every
// surface and from a plain button's, and its words read on it at 4.5:1.
TEST(ContrastTest, TheDefaultButtonIsVisiblyTheDefault) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            QPushButton plain(QStringLiteral("Not Now"));
            QPushButton chosen(QStringLiteral("Download and Install"));
            chosen.setDefault(true);
            const auto render = [&](QPushButton& button) {
                button.resize(button.sizeHint());
                QImage image(button.size(), QImage::Format_ARGB32);
                image.fill(surface.colour);
                button.render(&image, {}, {}, QWidget::DrawChildren);
                return image;
            };
            const QImage plainImage = render(plain);
            const QImage defaultImage = render(chosen);
            const QColor plate = defaultImage.pixelColor(6, chosen.height() / 2);
            EXPECT_GE(weakestSide(defaultImage, chosen.rect(), surface.colour), kControl)
                << "the default's plate on the " << look.name << " " << surface.name;
            const QRect rim(0, 4, 6, chosen.height() - 8);
            EXPECT_GE(strongestContrastOn(defaultImage, rim, plainImage.pixelColor(6, plain.height() / 2)), kControl)
                << "the default against a plain button on the " << look.name << " " << surface.name;
            const QRect words = chosen.rect().adjusted(10, 4, -10, -4);
            EXPECT_GE(strongestContrastOn(defaultImage, imagePixels(defaultImage, words), plate), kText)
                << "its words on the " << look.name << " " << surface.name;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A progress bar's track shows its edge at 3:1 on every surface (Fusion's groove went to 1.15:1 on a dark
// page), and the part done stands out from the surface and from the empty track.
TEST(ContrastTest, AProgressBarShowsItsTrackAndWhatIsDone) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            QProgressBar bar;
            bar.setRange(0, 100);
            bar.setValue(40);
            bar.setTextVisible(false);
            bar.resize(200, 20);
            QImage image(bar.size(), QImage::Format_ARGB32);
            image.fill(surface.colour);
            bar.render(&image, {}, {}, QWidget::DrawChildren);
            const int middle = bar.height() / 2;
            const QColor done = image.pixelColor(40, middle);
            EXPECT_GE(contrastRatio(done, surface.colour), kControl)
                << "the part done on the " << look.name << " " << surface.name;
            // The empty part: its outline above and below the middle, at 3:1.
            const QRect empty(120, 0, 60, bar.height());
            EXPECT_GE(strongestContrastOn(image, empty, surface.colour), kControl)
                << "the empty track on the " << look.name << " " << surface.name;
            EXPECT_GE(contrastRatio(done, image.pixelColor(150, middle)), kControl)
                << "done against to come on the " << look.name << " " << surface.name;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// A slider's groove and its handle stand out at 3:1 on every surface (Fusion's handle went to 1.8:1), in
// every state; with the keyboard's focus its handle wears the ring.
TEST(ContrastTest, ASlidersGrooveAndHandleShowInEveryState) {
    struct State {
        const char* name;
        bool enabled;
        bool focused;
    };
    const State states[] = {{"at rest", true, false}, {"focused", true, true}, {"disabled", false, false}};
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            for (const State& state : states) {
                QSlider slider(Qt::Horizontal);
                slider.setRange(0, 100);
                slider.setValue(50);
                slider.setEnabled(state.enabled);
                slider.resize(200, slider.sizeHint().height());
                if (state.focused) {
                    slider.show();
                    slider.activateWindow();
                    slider.setFocus(Qt::TabFocusReason);
                    slider.setAttribute(Qt::WA_KeyboardFocusChange);
                    QApplication::processEvents();
                    ASSERT_TRUE(slider.hasFocus());
                }
                QStyleOptionSlider option;
                option.initFrom(&slider);
                option.orientation = Qt::Horizontal;
                option.minimum = slider.minimum();
                option.maximum = slider.maximum();
                option.sliderPosition = slider.value();
                option.sliderValue = slider.value();
                option.subControls = QStyle::SC_All;
                const QRect handle =
                    slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
                QImage image(slider.size(), QImage::Format_ARGB32);
                image.fill(surface.colour);
                slider.render(&image, {}, {}, QWidget::DrawChildren);
                const double minimum = state.enabled ? kControl : 1.5;
                const int middle = slider.height() / 2;
                // The groove on either side of the handle: the part chosen and the part left.
                EXPECT_GE(strongestContrastOn(image, QRect(10, middle - 3, 20, 7), surface.colour), minimum)
                    << state.name << " groove before the handle on the " << look.name << " " << surface.name;
                EXPECT_GE(strongestContrastOn(image, QRect(slider.width() - 30, middle - 3, 20, 7), surface.colour),
                          minimum)
                    << state.name << " groove after the handle on the " << look.name << " " << surface.name;
                // Above the groove, the knob's edge (and the ring around it) on the surface.
                const QRect aboveGroove(handle.center().x() - 1, handle.top(), 3, handle.height() / 2 - 3);
                EXPECT_GE(strongestContrastOn(image, aboveGroove, surface.colour), minimum)
                    << state.name << " handle on the " << look.name << " " << surface.name;
                if (state.focused) {
                    // The ring's colour at the top of the handle, where the knob itself leaves a gap.
                    const QColor ring = QuelvoxStyle::focusRingColor(look.palette);
                    const QColor top = image.pixelColor(handle.center().x(), handle.top() + 1);
                    EXPECT_LT(contrastRatio(top, ring), 1.2)
                        << "the ring over the handle on the " << look.name << " " << surface.name;
                }
            }
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// The ring that marks the keyboard's focus (buttons, fields, pickers, sliders) reads at 3:1 everywhere.
// A button filled with the accent takes the focus ring too: the ring must stand out from the fill it
// lies on as well as from the surface around the button, or the focus cannot be seen (the accent ring
// of the other controls on an accent fill measured 1.06:1).
TEST(ContrastTest, AFilledButtonsFocusRingStandsOutFromItsFillAndTheSurface) {
    for (const Look& look : kLooks) {
        for (const Surface& surface : surfaces(look)) {
            const QColor fill = QVColors::accent(look.palette);
            QPushButton button(QStringLiteral("Done"));
            ButtonStyle::prominent(&button, look.palette, fill);
            button.resize(100, 28);
            button.setAttribute(Qt::WA_KeyboardFocusChange);
            button.show();
            button.activateWindow();
            button.setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(button.hasFocus());
            QImage image(button.size(), QImage::Format_ARGB32);
            image.fill(surface.colour);
            button.render(&image, {}, {}, QWidget::DrawChildren);
            // Midway down the left edge, in the ring's inner pixel (the outer one is smoothed into the
            // surface), and well inside, away from the words.
            const QColor ring = image.pixelColor(1, button.height() / 2);
            const QColor inside = image.pixelColor(6, button.height() / 2);
            EXPECT_GE(contrastRatio(ring, inside), kControl)
                << look.name << " " << surface.name << ": against the fill";
            EXPECT_GE(contrastRatio(ring, surface.colour), kControl)
                << look.name << " " << surface.name << ": against the surface";
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST(ContrastTest, TheFocusRingShowsOnEverySurface) {
    for (const Look& look : kLooks) {
        const QColor ring = QuelvoxStyle::focusRingColor(look.palette);
        for (const Surface& surface : surfaces(look)) {
            EXPECT_GE(contrastRatio(over(ring, surface.colour), surface.colour), kControl)
                << look.name << " " << surface.name;
        }
        // Around the default button's plate it is set off by a gap in the window's colour.
        EXPECT_GE(contrastRatio(ring, look.palette.color(QPalette::Window)), kControl) << look.name;
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
