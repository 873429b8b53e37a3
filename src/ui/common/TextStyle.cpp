#include "ui/common/TextStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace TextStyles {

namespace {

struct Row {
    int pixels;
    QFont::Weight weight;
};

// Indexed by TextStyle.
constexpr std::array<Row, 11> kStyles = {{
    {26, QFont::Normal},    // largeTitle
    {22, QFont::Normal},    // title1
    {17, QFont::Normal},    // title2
    {15, QFont::Normal},    // title3
    {13, QFont::DemiBold},  // headline
    {13, QFont::Normal},    // body
    {12, QFont::Normal},    // callout
    {11, QFont::Normal},    // subheadline
    // The small print is a pixel larger than a Mac's: Linux desktops hint and draw type at whole pixels,
    // where ten-pixel letters lose their counters (KDE's small font is eight points, 11 pixels).
    {11, QFont::Normal},    // footnote
    {11, QFont::Normal},    // caption
    {11, QFont::Medium},    // caption2
}};

// Points are 1/72 inch; a screen without a DPI of its own counts 96 dots to the inch, as X does.
constexpr qreal kPointsPerInch = 72.0;
constexpr qreal kFallbackDotsPerInch = 96.0;

const Row& row(TextStyle style) {
    return kStyles[static_cast<std::size_t>(style)];
}

// The application font's size in logical pixels, however it was given.
qreal applicationFontPixels() {
    const QFont font = QApplication::font();
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dotsPerInch = screen != nullptr ? screen->logicalDotsPerInchY() : kFallbackDotsPerInch;
    return font.pointSizeF() * dotsPerInch / kPointsPerInch;
}

}  // namespace

qreal scale() {
    return std::max<qreal>(1.0, applicationFontPixels() / kDesignBodyPixels);
}

int scaled(int designPixels) {
    return qRound(designPixels * scale());
}

int pixelSize(TextStyle style) {
    return scaled(row(style).pixels);
}

int designPixels(TextStyle style) {
    return row(style).pixels;
}

QFont::Weight weight(TextStyle style) {
    return row(style).weight;
}

QFont font(TextStyle style) {
    return systemFont(row(style).pixels, row(style).weight);
}

QFont font(TextStyle style, QFont::Weight weight, FontDesign design) {
    return systemFont(row(style).pixels, weight, design);
}

QFont systemFont(int designPixels, QFont::Weight weight, FontDesign design) {
    QFont font = QApplication::font();
    if (design == FontDesign::monospaced) {
        // The desktop's own fixed-width font; a bare "monospace" family can resolve to a proportional one.
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    font.setPixelSize(scaled(designPixels));
    font.setWeight(weight);
    return font;
}

void apply(QWidget* widget, TextStyle style) {
    widget->setFont(font(style));
}

}  // namespace TextStyles
