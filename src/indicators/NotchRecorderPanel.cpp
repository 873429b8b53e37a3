/*
 * Derives one Metrics value from the current screen layout and keeps the window's geometry in step
 * with it. Each watched screen signal ends in followScreens, which recomputes, stops if nothing
 * differs, and otherwise moves the window and emits metricsChanged. The extra height is kept apart
 * from the metrics and added at the frame's bottom, so it survives a change of screens.
 */
#include "indicators/NotchRecorderPanel.h"

#include "indicators/NotchShape.h"

#include <QGuiApplication>
#include <QScreen>

NotchRecorderPanel::NotchRecorderPanel() : PanelWindow(Role::notchStrip) {
    setObjectName(QStringLiteral("notchRecorder"));
    setWindowTitle(QStringLiteral("Quelvox Notch Recorder"));
    m_metrics = calculateWindowMetrics();
    setGeometry(m_metrics.frame);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        followScreens();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &NotchRecorderPanel::followScreens);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &NotchRecorderPanel::followScreens);
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
}

// Call it once for each screen: the constructor covers those already present, the screenAdded
// handler the later ones.
void NotchRecorderPanel::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &NotchRecorderPanel::followScreens);
    connect(screen, &QScreen::availableGeometryChanged, this, &NotchRecorderPanel::followScreens);
}

std::optional<ScreenGeometry> NotchRecorderPanel::builtInScreen(const ScreenLayout& layout) {
    static const QStringList kBuiltInOutputs = {QStringLiteral("eDP"), QStringLiteral("LVDS"), QStringLiteral("DSI")};
    // Screens form the outer loop, so with two matches the layout's order decides, not the order
    // of the prefixes.
    for (const ScreenGeometry& screen : layout.screens) {
        for (const QString& prefix : kBuiltInOutputs) {
            if (screen.name.startsWith(prefix)) {
                return screen;
            }
        }
    }
    if (const ScreenGeometry* primary = layout.primaryOrFirst()) {
        return *primary;
    }
    return std::nullopt;
}

NotchRecorderPanel::Metrics NotchRecorderPanel::calculateWindowMetrics(const ScreenLayout& layout) {
    const std::optional<ScreenGeometry> screen = builtInScreen(layout);
    if (!screen) {
        return {QRect(QPoint(0, 0), kNoScreenSize), kNoScreenSize.width(), kNoScreenSize.height()};
    }
    // The top panel's reservation on that screen stands in for the menu bar's height.
    const int reserved = screen->available.top() - screen->geometry.top();
    const int height = reserved > 0 ? reserved : kDefaultHeight;
    const int width = kDefaultNotchWidth + kWings;
    // A screen 1920 wide at x 0 gives 960 - 180 = 780, which centres the 360 wide frame.
    const int x = screen->geometry.x() + screen->geometry.width() / 2 - width / 2;
    return {QRect(x, screen->geometry.y(), width, height), kDefaultNotchWidth, height};
}

void NotchRecorderPanel::setExtraHeight(int extra) {
    if (extra == m_extraHeight) {
        return;
    }
    // Stored before the resize, because resizeEvent may rebuild the window's mask from outline(),
    // which reads this value.
    m_extraHeight = extra;
    setGeometry(m_metrics.frame.adjusted(0, 0, 0, m_extraHeight));
}

void NotchRecorderPanel::followScreens() {
    const Metrics metrics = calculateWindowMetrics();
    if (metrics == m_metrics) {
        return;
    }
    // Must precede both the resize and the signal: outline() and the slots read the new metrics
    // from here.
    m_metrics = metrics;
    setGeometry(m_metrics.frame.adjusted(0, 0, 0, m_extraHeight));
    Q_EMIT metricsChanged();
}

QPainterPath NotchRecorderPanel::outline() const {
    // The strip's silhouette, grown while hovered to hold the model line.
    return NotchShape{}.path(QRectF(0, 0, width(), m_metrics.notchHeight + m_extraHeight)).simplified();
}
