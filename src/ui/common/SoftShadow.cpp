#include "ui/common/SoftShadow.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <vector>

namespace {

constexpr int kCachedShadows = 64;

// One pass of a box blur over an 8-bit alpha image, horizontally or vertically. Pixels are reached
// through the raw buffer: a card's shadow is blurred again at every new width while a window is resized.
void boxBlur(QImage& image, int radius, bool horizontal) {
    if (radius <= 0) {
        return;
    }
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine());
    uchar* const bits = image.bits();
    const std::ptrdiff_t lineStep = horizontal ? stride : 1;
    const std::ptrdiff_t pixelStep = horizontal ? 1 : stride;
    std::vector<int> source(static_cast<std::size_t>(length));
    const auto sample = [&source](int index) { return source[static_cast<std::size_t>(index)]; };
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar* const first = bits + line * lineStep;
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = first[i * pixelStep];
        }
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += sample(std::clamp(i, 0, length - 1));
        }
        for (int i = 0; i < length; ++i) {
            first[i * pixelStep] = static_cast<uchar>(sum / window);
            sum += sample(std::min(i + radius + 1, length - 1)) - sample(std::max(i - radius, 0));
        }
    }
}

}  // namespace

namespace {

// Three box passes each way come close to a Gaussian of the shadow's radius.
void blurMask(QImage& mask, qreal radiusPixels, qreal ratio) {
    const int radius = std::max(1, static_cast<int>(std::lround(radiusPixels * ratio / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, radius, true);
        boxBlur(mask, radius, false);
    }
}

}  // namespace

QImage SoftShadow::image(QSize plate, qreal cornerRadius, qreal blur, qreal ratio) {
    static QCache<QString, QImage> cache(kCachedShadows);
    const QString key =
        QStringLiteral("%1x%2|%3|%4|%5").arg(plate.width()).arg(plate.height()).arg(cornerRadius).arg(blur).arg(ratio);
    if (const QImage* cached = cache.object(key)) {
        return *cached;
    }
    const int reach = static_cast<int>(std::ceil(kReach * ratio));
    QImage mask(static_cast<int>(std::ceil(plate.width() * ratio)) + 2 * reach,
                static_cast<int>(std::ceil(plate.height() * ratio)) + 2 * reach, QImage::Format_Alpha8);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QRectF body(reach, reach, plate.width() * ratio, plate.height() * ratio);
        painter.drawRoundedRect(body, cornerRadius * ratio, cornerRadius * ratio);
    }
    blurMask(mask, blur, ratio);
    QImage shadow = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);  // black, with the alpha
    shadow.setDevicePixelRatio(ratio);
    cache.insert(key, new QImage(shadow));
    return shadow;
}

QImage SoftShadow::glow(const QPainterPath& shape, const QColor& colour, qreal blur, qreal ratio) {
    const QRectF bounds = shape.boundingRect();
    const int reach = static_cast<int>(std::ceil(kReach * ratio));
    QImage mask(static_cast<int>(std::ceil(bounds.width() * ratio)) + 2 * reach,
                static_cast<int>(std::ceil(bounds.height() * ratio)) + 2 * reach, QImage::Format_Alpha8);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(reach, reach);
        painter.scale(ratio, ratio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    blurMask(mask, blur, ratio);
    QImage glow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(colour);
    {
        QPainter painter(&glow);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    glow.setDevicePixelRatio(ratio);
    return glow;
}

void SoftShadow::paint(QPainter& painter, const QRectF& plate, qreal cornerRadius, qreal blur, qreal offset,
                       qreal opacity, qreal ratio) {
    const QImage shadow = image(plate.size().toSize(), cornerRadius, blur, ratio);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(plate.left() - kReach, plate.top() - kReach + offset), shadow);
    painter.restore();
}
