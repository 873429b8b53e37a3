#include "ui/main/SidebarHeaderLink.h"

#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

constexpr int kSpacing = 8;
constexpr int kHorizontalInset = 12;
constexpr int kVerticalInset = 10;
constexpr int kNamePixels = 12;

QFont nameFont() {
    return TextStyles::systemFont(kNamePixels, QFont::DemiBold);
}

const QString kName = QStringLiteral("Quelvox");

}  // namespace

SidebarHeaderLink::SidebarHeaderLink(const QImage& icon, const QString& website, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_website(website) {
    setText(kName);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open ") + QUrl(website).host());
    setAccessibleName(kName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { LinkOpener::open(QUrl(m_website)); });
}

QSize SidebarHeaderLink::sizeHint() const {
    const QFontMetrics metrics(nameFont());
    const int iconWidth = hasIcon() ? kIconSize + kSpacing : 0;
    const int height = std::max(hasIcon() ? kIconSize : 0, metrics.height());
    return {2 * kHorizontalInset + iconWidth + metrics.horizontalAdvance(kName), 2 * kVerticalInset + height};
}

void SidebarHeaderLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int x = kHorizontalInset;
    if (hasIcon()) {
        const QRectF box(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
        QPainterPath clip;
        clip.addRoundedRect(box, kIconCornerRadius, kIconCornerRadius);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(box, m_icon);
        painter.restore();
        x += kIconSize + kSpacing;
    }
    painter.setFont(nameFont());
    painter.setPen(QVColors::tone(QVColors::Tone::primary, palette()));
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, kName);
}
