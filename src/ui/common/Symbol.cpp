#include "ui/common/Symbol.h"

#include "platform/base/Logging.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

QUELVOX_LOGGING_CATEGORY(lcSymbol, "Symbol")

namespace Symbol {

namespace {

constexpr int kIconSizes[] = {12, 16, 20, 24, 32, 48};
constexpr int kCachedImages = 400;  // every symbol of a page in a few tints, with room to spare

QString pathFor(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

QSvgRenderer* renderer(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    static QSet<QString> reported;
    if (auto found = renderers.constFind(name); found != renderers.constEnd()) {
        return found->get();
    }
    auto made = std::make_shared<QSvgRenderer>(pathFor(name));
    if (!made->isValid()) {
        if (!reported.contains(name)) {
            reported.insert(name);
            qCWarning(lcSymbol) << "no symbol named" << name;
        }
        return nullptr;
    }
    renderers.insert(name, made);
    return made.get();
}

QImage render(const QString& name, int pixels, const QColor& colour) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr || pixels <= 0) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    svg->render(&painter, QRectF(0, 0, pixels, pixels));
    // Keep the shape's coverage, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

}  // namespace

QStringList names() {
    QStringList result;
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files) {
        result << file.chopped(4);
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool exists(const QString& name) {
    return QFile::exists(pathFor(name));
}

QImage image(const QString& name, int size, const QColor& colour, qreal devicePixelRatio) {
    static QCache<QString, QImage> cache(kCachedImages);
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    const QString key = QStringLiteral("%1|%2|%3").arg(name).arg(pixels).arg(colour.rgba(), 8, 16);
    if (const QImage* cached = cache.object(key)) {
        QImage copy = *cached;
        copy.setDevicePixelRatio(devicePixelRatio);
        return copy;
    }
    QImage made = render(name, pixels, colour);
    cache.insert(key, new QImage(made));
    made.setDevicePixelRatio(devicePixelRatio);
    return made;
}

void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage drawn = image(name, static_cast<int>(std::ceil(side)), colour, ratio);
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(square, drawn);
    painter.restore();
}

QIcon icon(const QString& name, const QColor& colour) {
    QIcon result;
    for (const int size : kIconSizes) {
        result.addPixmap(QPixmap::fromImage(image(name, size, colour)));
    }
    return result;
}

}  // namespace Symbol
