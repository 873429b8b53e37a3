#pragma once

#include "ui/common/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Switches the application to dark and back to light, as a user does with a page open, lets every widget
// take the new palette, and runs `check` after each switch with the palette applied. A failure inside
// `check` names the appearance it was in.
inline void switchAppearanceBothWays(const std::function<void(const QPalette& palette)>& check) {
    const struct {
        const char* mode;
        QPalette palette;
    } steps[] = {{"dark", Appearance::darkPalette()}, {"light", Appearance::lightPalette()}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        Appearance::apply(QString::fromLatin1(step.mode));
        QApplication::processEvents();
        check(step.palette);
    }
}
