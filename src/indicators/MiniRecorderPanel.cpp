/*
 * Works out where the floating recorder stands, moves it, and keeps its place in the user
 * defaults. Text read from there goes through parseOrigin to placement, which checks it against
 * the screens before show() applies it. Drags and glides both end in moveEvent, which writes the
 * text back. m_lastOrigin ties the two paths together: it holds the last place shown or written,
 * so only a real change while visible is stored.
 */
#include "indicators/MiniRecorderPanel.h"

#include "core/AppNotifications.h"
#include "indicators/MiniRecorderView.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/MotionCurves.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QWindow>

#include <cmath>

MiniRecorderPanel::MiniRecorderPanel(const QRect& contentRect, UserDefaults& defaults,
                                     NotificationCenter& notifications)
    : PanelWindow(Role::floatingRecorder),
      m_defaults(defaults),
      m_notifications(notifications),
      m_lastOrigin(contentRect.topLeft()),
      m_glide(this, "pos") {
    setObjectName(QStringLiteral("floatingRecorder"));
    setWindowTitle(QStringLiteral("Quelvox Recorder"));
    setGeometry(contentRect);
    m_glide.setDuration(kGlideMs);
    m_glide.setEasingCurve(MotionCurves::easeInOut());
    // The callback captures this, so the destructor has to unregister it, and the notification
    // center must outlive the panel.
    m_resetObserver = m_notifications.addObserver(AppNotifications::resetFloatingRecorderPosition, this,
                                                  [this](const Notification&) { glideHome(); });
}

MiniRecorderPanel::~MiniRecorderPanel() {
    m_notifications.removeObserver(m_resetObserver);
}

QRect MiniRecorderPanel::calculateWindowMetrics(const ScreenLayout& layout) {
    const ScreenGeometry* screen = layout.primaryOrFirst();
    if (screen == nullptr) {
        return {QPoint(0, 0), kSize};
    }
    // Half the panel's width comes off the centre: for a visible area of 1920 × 1040 at (0, 0), x
    // is 960 - 74 = 886 and y is 1040 - 16 - 22 = 1002.
    const QRect& visible = screen->available;
    const int x = visible.x() + visible.width() / 2 - kSize.width() / 2;
    const int y = visible.y() + visible.height() - kBottomMargin - kSize.height();
    return {QPoint(x, y), kSize};
}

// Rounds to whole pixels, so "{12.5, -3}" gives (13, -3). A number needs a digit before its
// decimal point: "5." passes, ".5" does not.
std::optional<QPoint> MiniRecorderPanel::parseOrigin(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*\{\s*([-+]?\d+(?:\.\d*)?)\s*,\s*([-+]?\d+(?:\.\d*)?)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double x = match.captured(1).toDouble();
    const double y = match.captured(2).toDouble();
    constexpr double kLimit = 1 << 24;  // far beyond any desktop, and still an int when rounded
    if (std::abs(x) > kLimit || std::abs(y) > kLimit) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

QString MiniRecorderPanel::formatOrigin(const QPoint& origin) {
    return QStringLiteral("{%1, %2}").arg(origin.x()).arg(origin.y());
}

std::optional<QPoint> MiniRecorderPanel::savedOrigin(const UserDefaults& defaults) {
    const QString text = defaults.string(QString::fromLatin1(kFrameKey));
    return text.isEmpty() ? std::nullopt : parseOrigin(text);
}

// Unlike placement, this accepts a saved origin even when it lies on no screen.
QRect MiniRecorderPanel::recorderRect(const UserDefaults& defaults, const ScreenLayout& layout) {
    if (const auto origin = savedOrigin(defaults)) {
        return {*origin, kSize};
    }
    return calculateWindowMetrics(layout);
}

QRect MiniRecorderPanel::placement(std::optional<QPoint> saved, const ScreenLayout& layout) {
    if (saved) {
        const QRect rect(*saved, kSize);
        if (layout.firstIntersecting(rect) != nullptr) {
            return rect;
        }
    }
    return calculateWindowMetrics(layout);
}

void MiniRecorderPanel::show() {
    setGeometry(placement(savedOrigin(m_defaults), ScreenLayout::current()));
    // Taken before the panel comes up, so that a move event for this same place does not count as
    // a change. Falling back to the default frame thus does not by itself overwrite an off-screen
    // saved origin.
    m_lastOrigin = pos();
    orderFront();
}

void MiniRecorderPanel::glideHome() {
    // A drag still in progress would pull the panel back to the pointer on the next mouse move.
    m_dragging = false;
    m_glide.stop();
    const QPoint home = calculateWindowMetrics().topLeft();
    if (!isVisible()) {
        move(home);
        return;
    }
    // Starts from the present place, which may be midway through an interrupted glide. Each step
    // reaches moveEvent and is stored like a drag.
    m_glide.setStartValue(pos());
    m_glide.setEndValue(home);
    m_glide.start();
}

void MiniRecorderPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A running glide would go on setting the position against the user's hand.
    m_glide.stop();
    // A window manager that moves windows itself does it best (edge snapping, screen limits); a panel that
    // places itself is no window the window manager moves.
    if (!windowFlags().testFlag(Qt::X11BypassWindowManagerHint) && windowHandle() != nullptr &&
        windowHandle()->startSystemMove()) {
        return;
    }
    m_dragging = true;
    // Where the pointer grips the panel: a press at (900, 1010) on a panel at (886, 1002) gives
    // (14, 8). mouseMoveEvent takes it off again, so the panel does not jump to the pointer.
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void MiniRecorderPanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void MiniRecorderPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

void MiniRecorderPanel::moveEvent(QMoveEvent* event) {
    PanelWindow::moveEvent(event);
    if (isVisible() && pos() != m_lastOrigin) {
        m_lastOrigin = pos();
        m_defaults.setString(QString::fromLatin1(kFrameKey), formatOrigin(m_lastOrigin));
    }
}

// The same shape the view paints, so the window's outline and the drawn pill agree.
QPainterPath MiniRecorderPanel::outline() const {
    return MiniRecorderView::capsule(rect());
}
