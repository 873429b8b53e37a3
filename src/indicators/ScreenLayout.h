#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The screens as the panels place themselves on them, in Qt's global logical pixels (origin at the top
// left of the virtual desktop, y growing down). `available` is the screen minus the space panels and
// docks reserve: what the panels call the visible area. Taken from QGuiApplication at the moment, or
// built by tests.
struct ScreenGeometry {
    QString name;
    QRect geometry;
    QRect available;
};

struct ScreenLayout {
    QList<ScreenGeometry> screens;  // the system's order
    int primaryIndex = -1;          // -1: no primary screen

    static ScreenLayout current();

    // The primary screen, else the first one, else none.
    const ScreenGeometry* primaryOrFirst() const;
    const ScreenGeometry* primary() const;
    // The first screen, in the system's order, whose whole area meets `rect`.
    const ScreenGeometry* firstIntersecting(const QRect& rect) const;
};
