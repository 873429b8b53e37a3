/*
 * Checks symbols by what they leave in the pixels rather than against stored pictures. The tests
 * ask Symbol for an image, or let it paint on a canvas, and coverage() reduces the result to two
 * counts: how much was drawn, and how much of that lost the tint. Size, pixel ratio and existence
 * are asked of the image and of Symbol directly.
 */
#include "ui/common/Symbol.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct Coverage {
    int opaque = 0;     // pixels with any coverage
    int offColour = 0;  // covered pixels whose colour is not the tint
};

Coverage coverage(const QImage& image, const QColor& tint) {
    Coverage result;
    // ARGB32 keeps colour and alpha apart, so a half covered edge pixel reads as the tint itself,
    // not as the tint darkened by its alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++result.opaque;
            // Faint pixels are left out, as premultiplied painting rounds their colour: a red of
            // 200 at alpha 10 is stored as 8 and reads back as 204, past the tolerance of 2.
            if (pixel.alpha() > 128 &&
                (std::abs(pixel.red() - tint.red()) > 2 || std::abs(pixel.green() - tint.green()) > 2 ||
                 std::abs(pixel.blue() - tint.blue()) > 2)) {
                ++result.offColour;
            }
        }
    }
    return result;
}

TEST(SymbolTest, EverySymbolDrawsAShapeInTheColourItIsGiven) {
    const QStringList names = Symbol::names();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.isEmpty());
    // Three different channels, so that swapped ones show up as off colour.
    const QColor tint(200, 40, 90);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Symbol::exists(name));
        const QImage image = Symbol::image(name, 24, tint);
        ASSERT_EQ(image.size(), QSize(24, 24));
        const Coverage drawn = coverage(image, tint);
        // A real shape: more than a speck, less than a filled square.
        EXPECT_GT(drawn.opaque, 24);
        // Of 576 pixels at least one must stay fully transparent; soft edges count as covered.
        EXPECT_LT(drawn.opaque, 24 * 24);
        EXPECT_EQ(drawn.offColour, 0);
    }
}

TEST(SymbolTest, TheSymbolsTheWindowNamesExist) {
    // The sidebar, the window's menu button, the tray popup and its menus draw these.
    const char* names[] = {"chart.bar.fill",
                           "clock.fill",
                           "cpu.fill",
                           "text.book.closed.fill",
                           "gearshape.fill",
                           "ant.fill",
                           "waveform",
                           "arrow.uturn.backward",
                           "doc.on.clipboard",
                           "clock",
                           "cpu",
                           "mic",
                           "speaker.wave.2",
                           "speaker.slash",
                           "keyboard",
                           "speaker.fill",
                           "speaker.wave.3.fill",
                           "gearshape",
                           "dock.rectangle",
                           "arrow.clockwise",
                           "bubble.left.and.text.bubble.right",
                           "arrow.triangle.2.circlepath",
                           "power",
                           "checkmark",
                           "mic.fill",
                           "line.3.horizontal"};
    for (const char* name : names) {
        EXPECT_TRUE(Symbol::exists(QString::fromLatin1(name))) << name;
    }
}

TEST(SymbolTest, AnUnknownNameDrawsNothing) {
    const QImage image = Symbol::image(QStringLiteral("no.such.symbol"), 16, Qt::black);
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(coverage(image, Qt::black).opaque, 0);
    EXPECT_FALSE(Symbol::exists(QStringLiteral("no.such.symbol")));
}

TEST(SymbolTest, HighDensityImagesKeepTheirLogicalSize) {
    const QImage image = Symbol::image(QStringLiteral("checkmark"), 16, Qt::black, 2.0);
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which coverage() would count.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    Symbol::paint(painter, QStringLiteral("checkmark"), QRectF(10, 0, 20, 40), Qt::black);
    painter.end();
    // Centred as a 20 × 20 square: nothing above row 10 or below row 30.
    for (int x = 0; x < 40; ++x) {
        // Rows 8 and 32 rather than 9 and 30 leave a little room for soft edges.
        EXPECT_EQ(canvas.pixelColor(x, 8).alpha(), 0);
        EXPECT_EQ(canvas.pixelColor(x, 32).alpha(), 0);
    }
    // A blank canvas would pass the loop above, so the shape must also be there.
    EXPECT_GT(coverage(canvas, Qt::black).opaque, 20);
}

}  // namespace
