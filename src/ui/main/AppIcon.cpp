#include "ui/main/AppIcon.h"

#include "indicators/MicrophoneGlyph.h"
#include "platform/desktop/DesktopLauncherEntry.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgGenerator>

namespace AppIcon {

namespace {
const QColor kTopLeft(0x5b, 0x8d, 0xef);
const QColor kBottomRight(0x2b, 0x4f, 0xc7);
constexpr qreal kCornerRatio = 0.225;  // the rounded square most desktop icon sets use
constexpr qreal kInsetRatio = 0.06;    // icon themes leave a margin so icons line up with their neighbours
constexpr qreal kGlyphRatio = 0.2;
constexpr int kSvgSize = 256;  // the drawing's own units; a scalable icon has no size of its own

void paint(QPainter& painter, int size) {
    painter.setRenderHint(QPainter::Antialiasing, true);

    const qreal inset = size * kInsetRatio;
    const QRectF tile = QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, kTopLeft);
    fill.setColorAt(1, kBottomRight);
    QPainterPath shape;
    shape.addRoundedRect(tile, tile.width() * kCornerRatio, tile.width() * kCornerRatio);
    painter.fillPath(shape, fill);

    const qreal margin = tile.width() * kGlyphRatio;
    MicrophoneGlyph::paint(painter, tile.adjusted(margin, margin, -margin, -margin), Qt::white);
}
}  // namespace

QImage render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, size);
    return image;
}

QByteArray svg() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kSvgSize, kSvgSize));
    generator.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    generator.setTitle(QStringLiteral("Quelvox"));
    QPainter painter(&generator);
    paint(painter, kSvgSize);
    painter.end();
    return buffer.data();
}

QIcon icon() {
    QIcon icon;
    for (const int size : DesktopLauncherEntry::kIconSizes) {
        icon.addPixmap(QPixmap::fromImage(render(size)));
    }
    return icon;
}

}  // namespace AppIcon
