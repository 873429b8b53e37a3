#include "indicators/PanelWindow.h"

#include "indicators/X11PanelHints.h"
#include "platform/desktop/DesktopSession.h"

#include <qguiapplication_platform.h>
#include <QGuiApplication>
#include <QRegion>
#include <QResizeEvent>
#include <QWindow>

namespace {

Qt::WindowFlags flagsFor(PanelWindow::Role role) {
    Qt::WindowFlags flags =
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (role == PanelWindow::Role::toast) {
        flags |= Qt::WindowTransparentForInput;
    }
    // Under a Wayland compositor the panels are XWayland windows, and a compositor puts a window it
    // manages where it likes: sway floats it in the middle of the screen, over the field the user dictates
    // into. There every panel places itself, as the notch strip does everywhere; the window types below
    // still keep the focus away.
    if (role == PanelWindow::Role::notchStrip || DesktopSession::isWayland()) {
        flags |= Qt::X11BypassWindowManagerHint;
    }
    return flags;
}

X11PanelHints::WindowType typeFor(PanelWindow::Role role) {
    switch (role) {
    case PanelWindow::Role::toast:
    case PanelWindow::Role::question:
        return X11PanelHints::WindowType::notification;
    case PanelWindow::Role::floatingRecorder:
        return X11PanelHints::WindowType::utility;
    case PanelWindow::Role::notchStrip:
        return X11PanelHints::WindowType::dock;
    }
    return X11PanelHints::WindowType::utility;
}

QNativeInterface::QX11Application* x11() {
    return qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

}  // namespace

PanelWindow::PanelWindow(Role role, QWidget* parent) : QWidget(parent, flagsFor(role)), m_role(role) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PanelWindow::orderFront() {
    applyNativeHints();
    // Asked once per showing: a compositor that starts or stops meanwhile is caught at the next one.
    m_compositing = compositingActive();
    updateShape();
    show();
    raise();
}

bool PanelWindow::compositingActive() {
    QNativeInterface::QX11Application* native = x11();
    if (native == nullptr || native->connection() == nullptr) {
        return true;
    }
    return X11PanelHints::compositingManagerRunning(native->connection());
}

void PanelWindow::setOutline(const QPainterPath& outline) {
    m_outline = outline;
    if (m_hintsApplied) {
        updateShape();
    }
}

QPainterPath PanelWindow::outline() const {
    if (!m_outline.isEmpty()) {
        return m_outline;
    }
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void PanelWindow::updateShape() {
    if (m_compositing) {
        clearMask();
        return;
    }
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_hintsApplied) {
        updateShape();
    }
}

void PanelWindow::applyNativeHints() {
    if (m_hintsApplied) {
        return;
    }
    m_hintsApplied = true;
    QNativeInterface::QX11Application* native = x11();
    const WId window = winId();  // creates the native window, still unmapped
    if (native != nullptr && native->connection() != nullptr) {
        X11PanelHints::apply(native->connection(), static_cast<std::uint32_t>(window), typeFor(m_role));
    }
}
