#pragma once

#include <QColor>

// One piece of the confetti: where it starts, how it drifts and spins, its size, colour and start.
struct ConfettiParticle {
    double startX = 0;      // from the overlay's centre, to the right
    double startY = 0;      // from the centre, upwards negative
    double endOffsetX = 0;  // sideways drift over the fall
    double rotation = 0;    // extra spin, degrees
    double scale = 1;       // size factor of the 6 × 10 piece
    QColor color;
    double delay = 0;  // seconds from the launch to this piece's start
};
