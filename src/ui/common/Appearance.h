#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class DesktopColorScheme;
class QEvent;
class UserDefaults;

// The app's look: the Fusion style everywhere (as QuelvoxStyle), with our own light or dark palette. "light"
// and "dark" choose one; "system" takes the one that matches the desktop's colour scheme (Qt 6.4 cannot
// tell it, DesktopColorScheme can), and switches as the desktop does.
class Appearance {
public:
    // "system", "light" or "dark"; absent means "system".
    static inline const QString modeKey = QStringLiteral("AppearanceMode");

    // "light" and "dark" (exactly these) pick our palettes; any other text, the empty one included,
    // follows the system. From the first call on, later changes of the mode in the user defaults
    // apply at once too: in the store given to follow(), else in the standard one.
    static void apply(const QString& mode);
    // Applies the mode stored in `defaults` now and at every change of it, instead of any store
    // followed before.
    static void follow(UserDefaults& defaults);
    // The desktop whose colour scheme "system" follows: the session's unless another is given (tests).
    static void followDesktop(DesktopColorScheme& desktop);

    static QPalette lightPalette();
    static QPalette darkPalette();
    // What "system" shows now: our light or dark palette, as the desktop is.
    static QPalette systemPalette();

    // Whether `palette` draws light text on a dark window.
    static bool isDark(const QPalette& palette);
    // Whether `event` tells a widget its palette changed, its own or the application's (the appearance
    // was switched): colours worked out from the palette must be worked out again.
    static bool isPaletteChange(const QEvent* event);

    // The hairline between sections and around cards. QPalette has no role for it, so it belongs to the
    // palette's appearance: a faint black on light windows, a faint white on dark ones.
    static QColor separatorColor(const QPalette& palette);

private:
    static void applyMode(const QString& mode);
    static void observe(UserDefaults& defaults);
    static DesktopColorScheme& desktop();
    static void watchDesktop(DesktopColorScheme& desktop);
};
