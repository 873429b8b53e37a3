#include "indicators/MenuBarIconState.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kTraySizes[] = {16, 22, 24, 32, 48, 64};

struct GlyphBounds {
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    int pixels = 0;
};

// The near-white pixels: the microphone, drawn white on the coloured badge.
GlyphBounds glyphBounds(const QImage& image) {
    GlyphBounds bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200) {
                bounds.left = bounds.left < 0 ? x : std::min(bounds.left, x);
                bounds.right = std::max(bounds.right, x);
                bounds.top = bounds.top < 0 ? y : std::min(bounds.top, y);
                bounds.bottom = std::max(bounds.bottom, y);
                ++bounds.pixels;
            }
        }
    }
    return bounds;
}

TEST(MenuBarIconState, DrawsACentredMicrophoneOnAnOpaqueBadgeAtEveryTraySize) {
    for (const int size : kTraySizes) {
        SCOPED_TRACE(size);
        const QImage image = MenuBarIconState::render(size);

        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corners leave the slot's corner free";
        const QColor badge = image.pixelColor(size / 8 + 1, size / 2);
        EXPECT_EQ(badge.alpha(), 255);
        EXPECT_GT(badge.blue(), badge.red() + 60) << "the badge is blue";

        const GlyphBounds glyph = glyphBounds(image);
        // Solid white pixels, not a grey blur, even at the smallest size.
        EXPECT_GE(glyph.pixels, size * size / 12);
        EXPECT_LE(std::abs((glyph.left + glyph.right) - (size - 1)), 1) << "horizontally centred";
        EXPECT_GE(glyph.bottom - glyph.top, size / 2) << "tall enough to read as a microphone";
        EXPECT_GT(glyph.left, 0);
        EXPECT_LT(glyph.right, size - 1);
    }
}

TEST(MenuBarIconState, IconCarriesAnImageDrawnForEachTraySize) {
    const MenuBarIconState state;
    const QIcon icon = state.icon();

    EXPECT_EQ(state.image(), MenuBarIconState::render(MenuBarIconState::kImageSize));
    for (const int size : kTraySizes) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        // Drawn at that size, not the large image scaled down.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  MenuBarIconState::render(size));
    }
}

}  // namespace
