#include "updates/VersionBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateMonitor.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHorizontalInset = 7;
constexpr int kVerticalInset = 3;
constexpr int kFontPixels = 11;

QFont badgeFont() {
    return TextStyles::systemFont(kFontPixels, QFont::Medium);
}

}  // namespace

VersionBadge::VersionBadge(UpdateMonitor& monitor, QWidget* parent) : QWidget(parent), m_monitor(monitor) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(helpText());
    connect(&m_monitor, &UpdateMonitor::stateChanged, this, [this] {
        setToolTip(helpText());
        update();
    });
}

QString VersionBadge::versionText(const QString& version, const QString& build) {
    const auto part = [](const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; };
    return QStringLiteral("v%1 (%2)").arg(part(version), part(build));
}

QString VersionBadge::versionText() const {
    return versionText(QStringLiteral(QUELVOX_VERSION), QStringLiteral(QUELVOX_BUILD_NUMBER));
}

QString VersionBadge::helpText() const {
    if (m_monitor.hasPendingUpdate()) {
        return QStringLiteral("Version %1 is ready — click to install and relaunch").arg(m_monitor.pendingVersion());
    }
    if (m_monitor.updateAvailable()) {
        return QStringLiteral("Version %1 is available — click to download it").arg(m_monitor.latestVersionFound());
    }
    return QStringLiteral("Click to check for updates");
}

QSize VersionBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont());
    return {metrics.horizontalAdvance(versionText()) + 2 * kHorizontalInset, metrics.height() + 2 * kVerticalInset};
}

void VersionBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool known = m_monitor.isUpdateKnown();
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    const QRectF capsule = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = capsule.height() / 2;

    QColor fill;
    if (known) {
        fill = orange;
        fill = QVColors::withAlpha(fill, m_hovering ? 0.3 : 0.12);
    } else if (m_hovering) {
        fill = QVColors::tone(QVColors::Tone::secondary, palette());
        fill = QVColors::withAlpha(fill, 0.18);
    }
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, radius, radius);
    }
    if (known) {
        QColor outline = orange;
        outline = QVColors::withAlpha(outline, m_hovering ? 0.9 : 0.35);
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
    }
    painter.setFont(badgeFont());
    painter.setPen(known ? orange : QVColors::tone(QVColors::Tone::secondary, palette()));
    painter.drawText(rect(), Qt::AlignCenter, versionText());
}

void VersionBadge::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovering = true;
    update();
}

void VersionBadge::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

void VersionBadge::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        AppUpdaterController::shared().checkForUpdates();
    }
    QWidget::mouseReleaseEvent(event);
}
