#pragma once

#include <QString>
#include <QWidget>

class AppUpdaterController;
class QVariantAnimation;

// The version capsule: "v0.1.0 (1)" in the secondary colour, orange once an update is found, green once
// one is staged (as the banner that offers the relaunch), with a tooltip that says what a click does. A click installs a staged update or checks for one. The
// first badge shown in a launch runs the launch's one silent check when the updater is free. Where the
// badge only shows the version (the main window's toolbar) the caller makes it transparent to the mouse.
class VersionBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFontPixels = 11;
    static constexpr double kHoverScale = 1.08;
    static constexpr int kHoverMilliseconds = 120;

    explicit VersionBadge(QWidget* parent = nullptr);
    explicit VersionBadge(AppUpdaterController& updater, QWidget* parent = nullptr);

    // "v" + version + " (" + build + ")" from the bundle; "?" stands in for an entry it lacks.
    static QString versionText();
    QString helpText() const;
    // What a staged update's controls say it does: shared by the badge and the sidebar's banner.
    static QString readyText(const QString& pendingVersion);
    bool isHovering() const { return m_hovering; }
    // 0 at rest, 1 hovered; moves with the hover animation.
    qreal hoverProgress() const { return m_hoverProgress; }

    // The colours as drawn now: the letters, and the capsule's fill (translucent, over the window).
    QColor inkColour() const;
    QColor fillColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The capsule at rest, in the badge's coordinates: what is drawn, and what takes clicks.
    QRectF capsuleRect() const;
    // The hue of a known update: orange found, green staged.
    QColor hueColour() const;
    void probeOnce();
    void setHovering(bool hovering);
    void refresh();

    AppUpdaterController& m_updater;
    bool m_hovering = false;
    qreal m_hoverProgress = 0.0;
    QVariantAnimation* m_hoverAnimation;
};
