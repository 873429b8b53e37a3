#pragma once

#include <QColor>

// The colours of the tray's image as a user tells them apart, whatever the antialiasing at the edges.
inline bool isRed(const QColor& c) {
    return c.alpha() > 60 && c.red() > 200 && c.green() < 140 && c.blue() < 140;
}

inline bool isGrey(const QColor& c) {
    return c.red() == c.green() && c.green() == c.blue();
}

inline bool isPurple(const QColor& c) {
    return c.alpha() > 60 && c.blue() > 200 && c.red() > 120 && c.green() < 160;
}
