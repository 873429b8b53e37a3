#include "ui/common/Appearance.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopColorScheme.h"
#include "ui/common/QuelvoxStyle.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QStyle>

#include <initializer_list>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcAppearance, "Appearance")

namespace {

const QString kLight = QStringLiteral("light");
const QString kDark = QStringLiteral("dark");

QPointer<UserDefaults> g_followed;
QMetaObject::Connection g_observation;
QPointer<DesktopColorScheme> g_desktop;
QMetaObject::Connection g_desktopObservation;
// The mode applied last, so that a change of the desktop's scheme re-applies "system" only.
QString g_mode;

using RoleColours = std::initializer_list<std::pair<QPalette::ColorRole, QColor>>;

QPalette makePalette(RoleColours active, RoleColours disabled) {
    QPalette palette;
    for (const auto& [role, colour] : active) {
        palette.setColor(QPalette::All, role, colour);
    }
    for (const auto& [role, colour] : disabled) {
        palette.setColor(QPalette::Disabled, role, colour);
    }
    return palette;
}

QStyle* quelvoxStyle() {
    QStyle* current = QApplication::style();
    if (QuelvoxStyle::isQuelvoxStyle(current)) {
        return current;
    }
    // Every other style draws with the desktop's own theme engine, which ignores our palettes in places.
    QApplication::setStyle(new QuelvoxStyle());
    return QApplication::style();
}

}  // namespace

void Appearance::apply(const QString& mode) {
    applyMode(mode);
    if (!g_followed) {
        observe(UserDefaults::standard());
    }
}

void Appearance::follow(UserDefaults& defaults) {
    observe(defaults);
    applyMode(defaults.string(modeKey));
}

void Appearance::observe(UserDefaults& defaults) {
    if (g_followed == &defaults) {
        return;
    }
    QObject::disconnect(g_observation);
    g_followed = &defaults;
    g_observation = defaults.observe(modeKey, &defaults, [&defaults] { applyMode(defaults.string(modeKey)); });
}

void Appearance::followDesktop(DesktopColorScheme& desktop) {
    if (g_desktop == &desktop) {
        return;
    }
    watchDesktop(desktop);
    if (!g_mode.isNull() && g_mode != kLight && g_mode != kDark) {
        applyMode(g_mode);
    }
}

void Appearance::watchDesktop(DesktopColorScheme& desktop) {
    QObject::disconnect(g_desktopObservation);
    g_desktop = &desktop;
    g_desktopObservation = QObject::connect(&desktop, &DesktopColorScheme::schemeChanged, &desktop, [] {
        if (g_mode != kLight && g_mode != kDark) {
            applyMode(g_mode);
        }
    });
}

DesktopColorScheme& Appearance::desktop() {
    if (!g_desktop) {
        watchDesktop(DesktopColorScheme::shared());
    }
    return *g_desktop;
}

void Appearance::applyMode(const QString& mode) {
    quelvoxStyle();
    g_mode = mode.isNull() ? QStringLiteral("") : mode;
    if (mode == kLight) {
        QApplication::setPalette(lightPalette());
    } else if (mode == kDark) {
        QApplication::setPalette(darkPalette());
    } else {
        QApplication::setPalette(systemPalette());
    }
    qCInfo(lcAppearance).noquote() << "appearance:"
                                   << (mode == kLight || mode == kDark
                                           ? mode
                                           : QStringLiteral("system (") + (desktop().prefersDark() ? kDark : kLight) +
                                                 QLatin1Char(')'));
}

QPalette Appearance::lightPalette() {
    return makePalette(
        {
            {QPalette::Window, QColor(0xf2, 0xf2, 0xf5)},
            {QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f)},
            {QPalette::Base, QColor(0xff, 0xff, 0xff)},
            {QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf8)},
            {QPalette::ToolTipBase, QColor(0xfd, 0xfd, 0xfd)},
            {QPalette::ToolTipText, QColor(0x1d, 0x1d, 0x1f)},
            {QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x73)},
            {QPalette::Text, QColor(0x1d, 0x1d, 0x1f)},
            {QPalette::Button, QColor(0xfa, 0xfa, 0xfc)},
            {QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f)},
            {QPalette::BrightText, QColor(0xc4, 0x1e, 0x2a)},
            {QPalette::Light, QColor(0xff, 0xff, 0xff)},
            {QPalette::Midlight, QColor(0xe6, 0xe6, 0xeb)},
            {QPalette::Mid, QColor(0xb8, 0xb8, 0xc0)},
            {QPalette::Dark, QColor(0x9a, 0x9a, 0xa3)},
            {QPalette::Shadow, QColor(0x5e, 0x5e, 0x66)},
            {QPalette::Highlight, QColor(0x25, 0x63, 0xd0)},
            {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)},
            {QPalette::Link, QColor(0x1a, 0x56, 0xc0)},
            {QPalette::LinkVisited, QColor(0x6b, 0x3f, 0xb8)},
        },
        {
            {QPalette::WindowText, QColor(0x80, 0x80, 0x86)},
            {QPalette::Text, QColor(0x80, 0x80, 0x86)},
            {QPalette::ButtonText, QColor(0x80, 0x80, 0x86)},
            {QPalette::PlaceholderText, QColor(0xb4, 0xb4, 0xba)},
            {QPalette::Base, QColor(0xf2, 0xf2, 0xf5)},
            {QPalette::Button, QColor(0xf0, 0xf0, 0xf3)},
            {QPalette::Highlight, QColor(0xc8, 0xc8, 0xcf)},
            {QPalette::HighlightedText, QColor(0x6e, 0x6e, 0x73)},
        });
}

QPalette Appearance::darkPalette() {
    return makePalette(
        {
            {QPalette::Window, QColor(0x26, 0x28, 0x2c)},
            {QPalette::WindowText, QColor(0xe8, 0xe8, 0xea)},
            {QPalette::Base, QColor(0x1c, 0x1d, 0x20)},
            {QPalette::AlternateBase, QColor(0x2a, 0x2c, 0x31)},
            {QPalette::ToolTipBase, QColor(0x34, 0x37, 0x3c)},
            {QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xea)},
            {QPalette::PlaceholderText, QColor(0x9a, 0x9d, 0xa3)},
            {QPalette::Text, QColor(0xe8, 0xe8, 0xea)},
            {QPalette::Button, QColor(0x34, 0x37, 0x3c)},
            {QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea)},
            {QPalette::BrightText, QColor(0xff, 0x6b, 0x6b)},
            {QPalette::Light, QColor(0x4a, 0x4e, 0x55)},
            {QPalette::Midlight, QColor(0x3c, 0x3f, 0x45)},
            {QPalette::Mid, QColor(0x2c, 0x2e, 0x33)},
            {QPalette::Dark, QColor(0x18, 0x19, 0x1c)},
            {QPalette::Shadow, QColor(0x0c, 0x0d, 0x0f)},
            {QPalette::Highlight, QColor(0x2f, 0x6c, 0xd6)},
            {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)},
            {QPalette::Link, QColor(0x8c, 0xba, 0xff)},
            {QPalette::LinkVisited, QColor(0xb9, 0x9a, 0xff)},
        },
        {
            // 3:1 on a card's palest corner, which is lighter than the window.
            {QPalette::WindowText, QColor(0x8e, 0x91, 0x98)},
            {QPalette::Text, QColor(0x8e, 0x91, 0x98)},
            {QPalette::ButtonText, QColor(0x8e, 0x91, 0x98)},
            {QPalette::PlaceholderText, QColor(0x5e, 0x61, 0x67)},
            {QPalette::Base, QColor(0x22, 0x23, 0x27)},
            {QPalette::Button, QColor(0x2c, 0x2e, 0x33)},
            {QPalette::Highlight, QColor(0x3a, 0x3d, 0x43)},
            {QPalette::HighlightedText, QColor(0x9a, 0x9d, 0xa3)},
        });
}

QPalette Appearance::systemPalette() {
    return desktop().prefersDark() ? darkPalette() : lightPalette();
}

bool Appearance::isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor Appearance::separatorColor(const QPalette& palette) {
    return isDark(palette) ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 33);
}

bool Appearance::isPaletteChange(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}
