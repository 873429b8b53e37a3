#include "indicators/MenuBarIconState.h"

#include "app/TranscriptionState.h"
#include "indicators/MicrophoneGlyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTraySizes[] = {16, 22, 24, 32, 48, 64};
constexpr int kRoomySize = 24;
const QColor kBadgeTop(0x3f, 0x86, 0xf0);
const QColor kBadgeBottom(0x23, 0x5f, 0xc9);
}  // namespace

MenuBarIconState::MenuBarIconState(QObject* parent) : QObject(parent), m_image(render(kImageSize)) {}

QIcon MenuBarIconState::icon() const {
    QIcon icon;
    for (const int size : kTraySizes) {
        icon.addPixmap(QPixmap::fromImage(size == kImageSize ? m_image : render(size)));
    }
    return icon;
}

QImage MenuBarIconState::render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // A one-pixel inset keeps the badge's edge from touching the slot's border on tight panels.
    const QRectF badge = QRectF(0, 0, size, size).adjusted(1, 1, -1, -1);
    QLinearGradient fill(badge.topLeft(), badge.bottomLeft());
    fill.setColorAt(0, kBadgeTop);
    fill.setColorAt(1, kBadgeBottom);
    QPainterPath shape;
    const qreal radius = badge.width() * 0.24;
    shape.addRoundedRect(badge, radius, radius);
    painter.fillPath(shape, fill);

    // In the smallest slots every pixel of glyph counts more than the badge's breathing room.
    const qreal margin = badge.width() * (size < kRoomySize ? 0.08 : 0.16);
    MicrophoneGlyph::paint(painter, badge.adjusted(margin, margin, -margin, -margin), Qt::white);
    return image;
}

void MenuBarIconState::bind(TranscriptionState* transcriptionState) {
    for (const auto& connection : m_bindings) {
        disconnect(connection);
    }
    m_bindings.clear();
    m_boundState = transcriptionState;
    if (transcriptionState == nullptr) {
        return;
    }
    m_bindings.push_back(
        connect(transcriptionState, &TranscriptionState::recordingStateChanged, this, &MenuBarIconState::refresh));
    refresh();
}

void MenuBarIconState::refresh() {
    // Every state draws the idle image until the animated one arrives; only a real change is signalled.
    QImage next = render(kImageSize);
    if (next != m_image) {
        m_image = std::move(next);
        Q_EMIT imageChanged();
    }
}
