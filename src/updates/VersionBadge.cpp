/*
 * Draws the version as a capsule whose colours and tooltip follow the update monitor. The
 * monitor's state is read anew at each paint and not stored here; its change signal just renews
 * the tooltip and asks for a repaint. The hover animation feeds a progress from 0 to 1, from which
 * the fill, the outline and the scale are mixed. Painting and clicking share one rectangle, and
 * showing the badge may start the launch's silent check.
 */
#include "updates/VersionBadge.h"

#include "platform/base/BundleInfo.h"
#include "platform/update/UpdateFramework.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "updates/AppUpdaterController.h"
#include "updates/UpdateMonitor.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kHorizontalInset = 7;
constexpr int kVerticalInset = 3;
constexpr qreal kOutlineWidth = 1.5;

QFont badgeFont() {
    // The desktop fonts' digits are all of one width already (Qt 6.4 cannot ask for it).
    return TextStyles::systemFont(VersionBadge::kFontPixels, QFont::Medium);
}

QString entryOrQuestionMark(const std::optional<QString>& entry) {
    return entry ? *entry : QStringLiteral("?");
}

// Linear between the two ends: from 0.12 to 0.3 at progress 0.5 gives 0.21.
qreal mix(qreal from, qreal to, qreal progress) {
    return from + (to - from) * progress;
}

}  // namespace

VersionBadge::VersionBadge(QWidget* parent) : VersionBadge(AppUpdaterController::shared(), parent) {}

// The updater is kept by reference and must outlive the badge. The connection ends with the badge,
// so a monitor that lives longer never calls into a deleted one.
VersionBadge::VersionBadge(AppUpdaterController& updater, QWidget* parent)
    : QWidget(parent), m_updater(updater), m_hoverAnimation(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The text is painted rather than held by a label, so assistive tools learn it from this name.
    setAccessibleName(versionText());
    m_hoverAnimation->setDuration(kHoverMilliseconds);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toReal();
        update();
    });
    connect(&m_updater.monitor(), &UpdateMonitor::stateChanged, this, &VersionBadge::refresh);
    refresh();
}

QString VersionBadge::versionText() {
    const BundleInfo& bundle = BundleInfo::main();
    return QStringLiteral("v") + entryOrQuestionMark(bundle.shortVersion) + QStringLiteral(" (") +
           entryOrQuestionMark(bundle.buildNumber) + QLatin1Char(')');
}

QString VersionBadge::readyText(const QString& pendingVersion) {
    return QStringLiteral("Version %1 is ready — click to install and relaunch").arg(pendingVersion);
}

// A staged update is asked about first, as both states can hold at once and its click installs
// instead of downloading.
QString VersionBadge::helpText() const {
    const UpdateMonitor& monitor = m_updater.monitor();
    if (monitor.hasPendingUpdate()) {
        return readyText(monitor.pendingVersion().value_or(QString()));
    }
    if (monitor.updateAvailable()) {
        return QStringLiteral("Version %1 is available — click to download it")
            .arg(monitor.latestVersionFound().value_or(QString()));
    }
    return QStringLiteral("Click to check for updates");
}

// The size needs no renewal: the text drawn is the running version, whatever update is known.
void VersionBadge::refresh() {
    setToolTip(helpText());
    update();
}

QSize VersionBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont());
    const QSize capsule(metrics.horizontalAdvance(versionText()) + 2 * kHorizontalInset,
                        metrics.height() + 2 * kVerticalInset);
    // Room for the capsule grown by the hover scale.
    const int growX = static_cast<int>(std::ceil(capsule.width() * (kHoverScale - 1) / 2));
    const int growY = static_cast<int>(std::ceil(capsule.height() * (kHoverScale - 1) / 2));
    return capsule + QSize(2 * growX, 2 * growY);
}

// Measures the capsule as sizeHint() does, less the room for growth; the two must change together.
// It is centred in the actual widget, so it stays in the middle if the badge is given more space.
QRectF VersionBadge::capsuleRect() const {
    const QFontMetrics metrics(badgeFont());
    const QSizeF size(metrics.horizontalAdvance(versionText()) + 2 * kHorizontalInset,
                      metrics.height() + 2 * kVerticalInset);
    const QPointF centre = QRectF(rect()).center();
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

// Meaningful while an update is known: with none it still answers orange, and its callers here do
// not draw with it then.
QColor VersionBadge::hueColour() const {
    // A found release is news, in orange; one staged is ready, in the green of the banner that offers the
    // relaunch: the two states do not look alike.
    const QVColors::Hue hue = m_updater.monitor().hasPendingUpdate() ? QVColors::Hue::green : QVColors::Hue::orange;
    return QVColors::hue(hue, palette());
}

// With no update known the fill is fully transparent at rest and a faint grey appears under the
// pointer; a known update is tinted even at rest.
QColor VersionBadge::fillColour() const {
    const qreal hover = m_hoverProgress;
    return m_updater.monitor().isUpdateKnown()
               ? QVColors::withAlpha(hueColour(), mix(0.12, 0.3, hover))
               : QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), mix(0.0, 0.18, hover));
}

QColor VersionBadge::inkColour() const {
    if (!m_updater.monitor().isUpdateKnown()) {
        return QVColors::tone(QVColors::Tone::secondary, palette());
    }
    // The tint under the letters dims them: the hue is deepened until it reads on it.
    const QColor window = palette().color(QPalette::Window);
    // Contrast has to be measured against an opaque colour, so the translucent fill is first laid
    // over the window's. As the fill strengthens on hover, the ink is worked out again at each
    // paint.
    return QVColors::deepened(hueColour(), {QVColors::over(fillColour(), window)},
                              palette().color(QPalette::WindowText),
                              QVColors::kTextContrast + QVColors::kRoundingMargin);
}

void VersionBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool known = m_updater.monitor().isUpdateKnown();
    const QColor hue = hueColour();
    const qreal hover = m_hoverProgress;

    // Scaled about the capsule's centre.
    const QRectF unscaled = capsuleRect();
    // The capsule grows just for a known update; otherwise hovering changes its fill alone.
    const qreal scale = known ? mix(1.0, kHoverScale, hover) : 1.0;
    painter.translate(unscaled.center());
    painter.scale(scale, scale);
    // The painter's origin now lies at the capsule's centre, so the rectangle is moved there too.
    // Scaling about the corner would push the badge sideways as it grows.
    const QRectF capsule = unscaled.translated(-unscaled.center());
    const qreal radius = capsule.height() / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    painter.drawRoundedRect(capsule, radius, radius);
    if (known) {
        // A pen draws half its width to either side of the path. Moving the path in by 0.75 keeps
        // the 1.5 wide outline inside the capsule, and the smaller radius keeps its curve parallel
        // to the edge.
        const qreal inset = kOutlineWidth / 2;
        painter.setPen(QPen(QVColors::withAlpha(hue, mix(0.35, 0.9, hover)), kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    painter.setFont(badgeFont());
    painter.setPen(inkColour());
    painter.drawText(capsule, Qt::AlignCenter, versionText());
}

void VersionBadge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    probeOnce();
}

void VersionBadge::probeOnce() {
    // One silent check per launch, however many badges appear; a busy updater leaves it to a later showing.
    if (m_updater.hasProbedThisLaunch() || !m_updater.canCheckForUpdates()) {
        return;
    }
    // Marked before the check starts, so another badge shown meanwhile does not begin a second
    // one. The early return above leaves the mark unset, which is what lets a later showing try
    // again.
    m_updater.setHasProbedThisLaunch();
    m_updater.framework().checkForUpdateInformation();
}

void VersionBadge::setHovering(bool hovering) {
    if (hovering == m_hovering) {
        return;
    }
    m_hovering = hovering;
    m_hoverAnimation->stop();
    // Starts from the progress reached so far, so a pointer that leaves midway turns the animation
    // round without a jump. Both ends are floating-point values, as QVariantAnimation interpolates
    // between values of one type.
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void VersionBadge::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void VersionBadge::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void VersionBadge::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Acts on release, so a press dragged off the capsule does nothing. The capsule's resting
    // rectangle counts, not the margin it grows into on hover.
    if (event->button() == Qt::LeftButton && capsuleRect().contains(event->position())) {
        m_updater.updateAction();
    }
}
