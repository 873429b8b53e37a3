#pragma once

#include "indicators/PanelWindow.h"
#include "indicators/ScreenLayout.h"
#include "platform/base/NotificationCenter.h"

#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>

#include <optional>

class UserDefaults;

// The floating recorder's window: a 148 × 22 panel near the bottom centre of the screen that the user
// can drag anywhere. Where it stands is remembered under "MiniRecorderPanelFrame" as the text "{x, y}"
// of its top-left corner in global logical pixels, written on every move; the toasts place themselves
// from the same text.
class MiniRecorderPanel : public PanelWindow {
    Q_OBJECT

public:
    static constexpr const char* kFrameKey = "MiniRecorderPanelFrame";
    static constexpr QSize kSize{148, 22};
    static constexpr int kBottomMargin = 16;
    static constexpr int kGlideMs = 250;

    MiniRecorderPanel(const QRect& contentRect, UserDefaults& defaults, NotificationCenter& notifications);
    ~MiniRecorderPanel() override;

    // Moves the panel where the user left it (when that place is still on a screen) and orders it front.
    void show();

    // The default frame: 148 × 22, centred on the primary screen's (else the first screen's) visible area,
    // 16 above its bottom; at the origin without any screen.
    static QRect calculateWindowMetrics(const ScreenLayout& layout = ScreenLayout::current());
    // "{x, y}" with whole or decimal numbers; anything else is nothing.
    static std::optional<QPoint> parseOrigin(const QString& text);
    static QString formatOrigin(const QPoint& origin);
    static std::optional<QPoint> savedOrigin(const UserDefaults& defaults);
    // Where the recorder is or would be: the saved origin with the default size, else the default frame.
    static QRect recorderRect(const UserDefaults& defaults, const ScreenLayout& layout = ScreenLayout::current());
    // Where show() puts the panel: the saved rectangle when it meets a screen, else the default frame.
    static QRect placement(std::optional<QPoint> saved, const ScreenLayout& layout);

    bool isDragging() const { return m_dragging; }
    bool isGliding() const { return m_glide.state() == QAbstractAnimation::Running; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    QPainterPath outline() const override;

private:
    void glideHome();

    UserDefaults& m_defaults;
    NotificationCenter& m_notifications;
    NotificationCenter::ObserverId m_resetObserver = 0;
    QPoint m_lastOrigin;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPropertyAnimation m_glide;
};
