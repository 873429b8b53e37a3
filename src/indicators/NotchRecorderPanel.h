#pragma once

#include "indicators/PanelWindow.h"
#include "indicators/ScreenLayout.h"

#include <optional>

// The notch recorder's window: a strip hanging from the top edge of the built-in display, centred,
// 200 + 160 wide and as tall as the top panel there. It bypasses the window manager so that it may
// cover that panel, never moves at the user's hand, and follows every change of the screens.
class NotchRecorderPanel : public PanelWindow {
    Q_OBJECT

public:
    static constexpr int kDefaultNotchWidth = 200;
    static constexpr int kWings = 160;
    static constexpr int kDefaultHeight = 24;
    static constexpr QSize kNoScreenSize{280, 24};

    struct Metrics {
        QRect frame;
        int notchWidth = 0;
        int notchHeight = 0;
        friend bool operator==(const Metrics&, const Metrics&) = default;
    };

    NotchRecorderPanel();

    // The first screen whose output is a laptop panel ("eDP…", "LVDS…", "DSI…"), else the primary one.
    static std::optional<ScreenGeometry> builtInScreen(const ScreenLayout& layout = ScreenLayout::current());
    static Metrics calculateWindowMetrics(const ScreenLayout& layout = ScreenLayout::current());

    // The window grows below the strip by this much while the content needs it (the hovered model line).
    void setExtraHeight(int extra);
    int extraHeight() const { return m_extraHeight; }
    const Metrics& metrics() const { return m_metrics; }

    // Re-reads the screens and moves there (the screen signals call it).
    void followScreens();

Q_SIGNALS:
    void metricsChanged();

protected:
    QPainterPath outline() const override;

private:
    void watchScreen(QScreen* screen);

    Metrics m_metrics;
    int m_extraHeight = 0;
};
