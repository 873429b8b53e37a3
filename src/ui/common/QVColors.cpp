#include "ui/common/QVColors.h"

#include "ui/common/Appearance.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace QVColors {

namespace {

constexpr qreal kCardBorderOpacity = 0.8;
constexpr qreal kCardBorderSelectedOpacity = 0.4;

struct HueShades {
    QColor light;
    QColor dark;
};

// Indexed by Hue, for text and symbols: light shades deep enough for small text on the light window,
// field, card and sidebar; dark shades bright enough for it on the dark ones, the lighter card above all.
const std::array<HueShades, 7> kHues = {{
    {QColor(0xc1, 0x26, 0x1d), QColor(0xff, 0x9e, 0x98)},  // red
    {QColor(0x94, 0x55, 0x08), QColor(0xff, 0xa4, 0x30)},  // orange
    {QColor(0x7c, 0x61, 0x00), QColor(0xff, 0xd2, 0x3f)},  // yellow
    {QColor(0x1d, 0x73, 0x33), QColor(0x41, 0xd2, 0x65)},  // green
    {QColor(0x17, 0x60, 0xca), QColor(0x8c, 0xba, 0xff)},  // blue
    {QColor(0x8d, 0x35, 0xd0), QColor(0xd5, 0xa6, 0xf8)},  // purple
    {QColor(0x63, 0x63, 0x69), QColor(0xb8, 0xb8, 0xbd)},  // gray
}};

// The bright shades, for fills only.
const std::array<HueShades, 7> kVivid = {{
    {QColor(0xe0, 0x3a, 0x31), QColor(0xff, 0x5a, 0x50)},  // red
    {QColor(0xe8, 0x85, 0x0c), QColor(0xff, 0xa3, 0x2e)},  // orange
    {QColor(0xd9, 0xaa, 0x00), QColor(0xff, 0xd2, 0x3f)},  // yellow
    {QColor(0x2a, 0xa8, 0x4a), QColor(0x3f, 0xd1, 0x63)},  // green
    {QColor(0x1f, 0x6f, 0xe5), QColor(0x4c, 0x93, 0xff)},  // blue
    {QColor(0x9b, 0x4d, 0xd6), QColor(0xc0, 0x7a, 0xf5)},  // purple
    {QColor(0x8a, 0x8a, 0x90), QColor(0x98, 0x98, 0x9f)},  // gray
}};

// Deep enough for white text (5:1) in either appearance.
const std::array<QColor, 7> kSolid = {{
    QColor(0xcf, 0x2c, 0x23),  // red
    QColor(0xa6, 0x5c, 0x00),  // orange
    QColor(0x8a, 0x6b, 0x00),  // yellow
    QColor(0x1f, 0x81, 0x39),  // green
    QColor(0x1f, 0x6a, 0xdb),  // blue
    QColor(0x92, 0x46, 0xcf),  // purple
    QColor(0x6e, 0x6e, 0x75),  // gray
}};

// The accent as text: the light one is the palette's own blue, a touch deeper for the sidebar's plate;
// the dark one is lifted well above the dark Highlight, which stays deep for the white text on it.
const HueShades kAccentText{QColor(0x1f, 0x5f, 0xcc), QColor(0x8c, 0xba, 0xff)};

// Opacity of the window text for each tone. Secondary and tertiary stay at 4.5:1 on the sidebar (light)
// and on a card (dark), the palest surfaces text sits on.
constexpr std::array<qreal, 4> kLightToneOpacity = {1.0, 0.74, 0.66, 0.22};
constexpr std::array<qreal, 4> kDarkToneOpacity = {1.0, 0.78, 0.70, 0.22};
// The edge or track of a control: 3:1 on the same surfaces.
constexpr qreal kLightControlEdgeOpacity = 0.56;
constexpr qreal kDarkControlEdgeOpacity = 0.57;  // over a field's plate, still 3:1 on a card

// WCAG relative luminance.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

QColor faded(QColor colour, qreal factor) {
    colour.setAlphaF(static_cast<float>(static_cast<qreal>(colour.alphaF()) * factor));
    return colour;
}

QColor mixed(const QColor& colour, const QColor& with, qreal share) {
    const qreal t = std::clamp(share, 0.0, 1.0);
    const auto mix = [t](float from, float to) {
        return static_cast<float>(static_cast<qreal>(from) * (1 - t) + static_cast<qreal>(to) * t);
    };
    const QColor from = colour.toRgb();
    const QColor to = with.toRgb();
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

QColor over(const QColor& colour, const QColor& surface) {
    const qreal a = colour.alphaF();
    const auto mix = [a](float top, float bottom) {
        return static_cast<float>(static_cast<qreal>(top) * a + static_cast<qreal>(bottom) * (1 - a));
    };
    const QColor top = colour.toRgb();
    const QColor bottom = surface.toRgb();
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

qreal leastOpacity(const QColor& colour, const QList<QColor>& surfaces, qreal floor, double ratio) {
    const auto holds = [&](qreal opacity) {
        return std::all_of(surfaces.cbegin(), surfaces.cend(), [&](const QColor& surface) {
            return contrast(over(faded(colour, opacity), surface), surface) >= ratio;
        });
    };
    // Whole hundredths: a fade a user cannot tell from the next is not worth a finer search.
    // (Less a hair: an opacity kept in 16 bits, 0.9 read back as 0.900008, starts at 90, not at 91.)
    for (int step = static_cast<int>(std::ceil(floor * 100 - 0.01)); step < 100; ++step) {
        if (holds(step / 100.0)) {
            return step / 100.0;
        }
    }
    return 1.0;
}

QColor legible(const QColor& colour, const QList<QColor>& surfaces, double ratio) {
    const qreal opacity = colour.alphaF();
    return withAlpha(colour, leastOpacity(withAlpha(colour, 1.0), surfaces, opacity, ratio + kRoundingMargin));
}

QColor deepened(const QColor& ink, const QList<QColor>& surfaces, const QColor& toward, double ratio) {
    // Twenty steps: a finer one is not a colour a user tells apart.
    constexpr int kSteps = 20;
    for (int step = 0; step <= kSteps; ++step) {
        const QColor candidate = mixed(ink, toward, static_cast<qreal>(step) / kSteps);
        if (std::all_of(surfaces.cbegin(), surfaces.cend(),
                        [&](const QColor& surface) { return contrast(candidate, surface) >= ratio; })) {
            return candidate;
        }
    }
    return toward;
}

QColor cardBorder(const QPalette& palette) {
    return faded(Appearance::separatorColor(palette), kCardBorderOpacity);
}

QColor cardBorder() {
    return cardBorder(QGuiApplication::palette());
}

QColor cardBorderSelected(const QPalette& palette) {
    return withAlpha(accent(palette), kCardBorderSelectedOpacity);
}

QColor cardBorderSelected() {
    return cardBorderSelected(QGuiApplication::palette());
}

QColor cardFill(const QPalette& palette) {
    // A frosted plate: on light windows mostly white, on dark ones a faint lift over the window.
    return Appearance::isDark(palette) ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 170);
}

QColor cardSheenStart() {
    return QColor(255, 255, 255, qRound(0.08 * 255));
}

QColor cardSheenEnd() {
    return QColor(255, 255, 255, qRound(0.03 * 255));
}

QList<QColor> cardSurfaces(const QPalette& palette) {
    const QColor plate = over(cardFill(palette), palette.color(QPalette::Window));
    return {over(cardSheenStart(), plate), over(cardSheenEnd(), plate)};
}

QColor tone(Tone tone, const QPalette& palette) {
    const auto& opacity = Appearance::isDark(palette) ? kDarkToneOpacity : kLightToneOpacity;
    // From the active text colour: a palette handed down by a disabled parent is in its disabled group,
    // and a label that keeps its colour there would otherwise take a tone of the grey.
    return faded(palette.color(QPalette::Active, QPalette::WindowText), opacity[static_cast<std::size_t>(tone)]);
}

QColor tone(Tone toneValue) {
    return tone(toneValue, QGuiApplication::palette());
}

QColor selectedTone(Tone tone, const QPalette& palette) {
    const auto& opacity = Appearance::isDark(palette) ? kDarkToneOpacity : kLightToneOpacity;
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    return legible(withAlpha(text, opacity[static_cast<std::size_t>(tone)]), {accent(palette)});
}

QColor hue(Hue hue, const QPalette& palette) {
    const HueShades& shades = kHues[static_cast<std::size_t>(hue)];
    return Appearance::isDark(palette) ? shades.dark : shades.light;
}

QColor hue(Hue hueValue) {
    return hue(hueValue, QGuiApplication::palette());
}

QColor vivid(Hue hue, const QPalette& palette) {
    const HueShades& shades = kVivid[static_cast<std::size_t>(hue)];
    return Appearance::isDark(palette) ? shades.dark : shades.light;
}

QColor solid(Hue hue) {
    return kSolid[static_cast<std::size_t>(hue)];
}

QColor textOn(const QColor& fill) {
    // White on the fill reads at (1.05) / (L + 0.05); 4.5:1 holds up to a luminance of about 0.183.
    constexpr double kWhiteTextLimit = 1.05 / 4.5 - 0.05;
    return luminance(fill) <= kWhiteTextLimit ? QColor(Qt::white) : QColor(Qt::black);
}

QColor controlEdge(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::Active, QPalette::WindowText),
                     Appearance::isDark(palette) ? kDarkControlEdgeOpacity : kLightControlEdgeOpacity);
}

QColor sidebarBackground(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return Appearance::isDark(palette) ? window.darker(118) : window.darker(104);
}

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor accent() {
    return accent(QGuiApplication::palette());
}

QColor accentForeground(const QPalette& palette) {
    return Appearance::isDark(palette) ? kAccentText.dark : kAccentText.light;
}

}  // namespace QVColors
