#pragma once

#include "indicators/TrayFrame.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <array>

// The tray image drawn for a square slot, at the slot's own device pixels. At rest it is a microphone,
// the app's mark, drawn in whole pixels: eight bars of equal grey read as a grille at 22 px. While a
// dictation runs it cross-fades into the live meter: eight bars that fill most of the square, a record
// dot on their left. Trays shrink whatever they are given into their slot and the panel's colour cannot
// be known (an XEmbed tray or a StatusNotifier host may sit on a light or a dark panel whatever the
// desktop's scheme), so the microphone, every bar and the dot carry a halo of the opposite lightness:
// light strokes with a dark edge, or dark strokes with a light one, stand out at 3:1 from light and dark
// panels alike.
class TrayGlyph {
public:
    static constexpr int kBarCount = 8;
    // The heights of the bars in points, as the level meter computes them.
    static constexpr double kMaxHeight = 16;
    static constexpr double kMinHeight = 3;
    // The slots trays offer (22, 24, 32) and their double sizes for high-density screens.
    static constexpr std::array<int, 6> kSides{22, 24, 32, 44, 48, 64};

    // Where things sit in a square of `side` pixels, all in whole pixels.
    struct Geometry {
        int side = 0;
        int edge = 0;      // the halo around every bar and the dot
        int barWidth = 0;  // a bar's coloured core
        int gap = 0;       // between two cores (taken by their halos)
        int dotArea = 0;   // the room the dot takes at the left at full progress, halo included
        int groupWidth() const { return 2 * edge + kBarCount * barWidth + (kBarCount - 1) * gap; }
        // The left edge of the first core at `progress`: the group centred at rest, moved right to make room
        // for the dot as the dictation's look fades in.
        int barsOrigin(double progress) const;
    };
    static Geometry geometry(int side);

    static QImage draw(const TrayFrame& frame, int side);
    // The resting microphone alone, in `colour` with a `halo` one pixel (two on high-density slots) wide.
    static QImage microphone(int side, const QColor& colour, const QColor& halo);
    // One image per slot size, for the tray to pick from.
    static QIcon icon(const TrayFrame& frame);

    // A bar's active height in points: the live level, or the slow ripple while transcribing.
    static double barHeight(int index, double time, double audioLevel, bool transcribing);
    // A bar's resting height as a share of the square.
    static double idleShare(int index);
    // A height in points as a share of the square.
    static double activeShare(double heightPoints);
    // The colour of a bar of height h: blue when quiet through green and orange to red.
    static QColor levelColor(double height);
    static QColor blendColor(const QColor& from, const QColor& to, double t);
    // The resting microphone and its halo: light on a dark edge for a dark desktop, the reverse for a
    // light one.
    static QColor restingColor(bool dark);
    static QColor restingHalo(bool dark);

private:
    // The live meter: the bars (their resting hump as the fade begins) and the dot.
    static QImage drawMeter(const TrayFrame& frame, int side);
};
