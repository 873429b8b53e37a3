#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopColorScheme.h"
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/common/QuelvoxStyle.h"

#include <QApplication>
#include <QColor>
#include <QProxyStyle>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
const QPalette::ColorRole kRoles[] = {
    QPalette::Window,
    QPalette::WindowText,
    QPalette::Base,
    QPalette::AlternateBase,
    QPalette::ToolTipBase,
    QPalette::ToolTipText,
    QPalette::PlaceholderText,
    QPalette::Text,
    QPalette::Button,
    QPalette::ButtonText,
    QPalette::BrightText,
    QPalette::Light,
    QPalette::Midlight,
    QPalette::Mid,
    QPalette::Dark,
    QPalette::Shadow,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::Link,
    QPalette::LinkVisited,
};

// The first role whose colour differs, for a readable failure; empty when the palettes agree.
QString firstDifference(const QPalette& actual, const QPalette& expected) {
    for (const auto group : kGroups) {
        for (const auto role : kRoles) {
            if (actual.color(group, role) != expected.color(group, role)) {
                return QStringLiteral("group %1 role %2: %3 instead of %4")
                    .arg(group)
                    .arg(role)
                    .arg(actual.color(group, role).name(), expected.color(group, role).name());
            }
        }
    }
    return {};
}

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Appearance::follow(*m_defaults);
    }

    static void expectPalette(const QPalette& expected) {
        ASSERT_TRUE(QuelvoxStyle::isQuelvoxStyle(QApplication::style()));
        EXPECT_EQ(static_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name().toLower(),
                  QStringLiteral("fusion"));
        EXPECT_EQ(firstDifference(QApplication::palette(), expected), QString());
        // Widgets created afterwards draw with it.
        const QWidget widget;
        EXPECT_EQ(firstDifference(widget.palette(), expected), QString());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

TEST_F(AppearanceTest, OnlyExactLightAndDarkPickOurPalettes) {
    struct Case {
        const char* mode;
        QPalette expected;
    };
    const Case cases[] = {
        {"light", Appearance::lightPalette()},  {"dark", Appearance::darkPalette()},
        {"Dark", Appearance::systemPalette()},  {"LIGHT", Appearance::systemPalette()},
        {"dark ", Appearance::systemPalette()}, {"system", Appearance::systemPalette()},
        {"", Appearance::systemPalette()},      {"sepia", Appearance::systemPalette()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Appearance::apply(QString::fromLatin1(c.mode));
        expectPalette(c.expected);
    }
}

TEST_F(AppearanceTest, FollowsTheStoredModeAsItChanges) {
    const QString key = QStringLiteral("AppearanceMode");
    const std::pair<std::optional<QString>, QPalette> steps[] = {
        {QStringLiteral("dark"), Appearance::darkPalette()},
        {std::nullopt, Appearance::systemPalette()},
        {QStringLiteral("light"), Appearance::lightPalette()},
        {QStringLiteral("system"), Appearance::systemPalette()},
    };
    for (const auto& [stored, expected] : steps) {
        SCOPED_TRACE(stored.value_or(QStringLiteral("(absent)")).toStdString());
        if (stored) {
            m_defaults->setString(key, *stored);
        } else {
            m_defaults->remove(key);
        }
        expectPalette(expected);
    }
}

// "System" is our own light or dark palette, whichever the desktop is, and switches with the desktop; the
// user's explicit choice does not. (The desktop's sources themselves are tested with the real portal and
// settings daemon in DesktopColorSchemeTest; here the GTK theme is the test's.)
TEST_F(AppearanceTest, SystemTakesOurPaletteOfTheDesktopsSchemeAndSwitchesWithIt) {
    std::optional<QString> theme = QStringLiteral("Adwaita-dark");
    std::function<void()> themeChanged;
    DesktopColorScheme desktop({.watchGtkThemeName = [&](QObject*, std::function<void()> changed) {
        themeChanged = std::move(changed);
        return std::function<std::optional<QString>()>([&] { return theme; });
    }});
    Appearance::followDesktop(desktop);
    const QString key = QStringLiteral("AppearanceMode");
    m_defaults->setString(key, QStringLiteral("system"));
    expectPalette(Appearance::darkPalette());

    theme = QStringLiteral("Adwaita");
    themeChanged();
    expectPalette(Appearance::lightPalette());
    theme = QStringLiteral("Adwaita-dark");
    themeChanged();
    expectPalette(Appearance::darkPalette());

    m_defaults->setString(key, QStringLiteral("light"));
    expectPalette(Appearance::lightPalette());
    theme = QStringLiteral("Arc-Dark");
    themeChanged();
    expectPalette(Appearance::lightPalette());  // the user's own choice stays
    m_defaults->remove(key);
    expectPalette(Appearance::darkPalette());  // no choice stored is the system's
}

TEST_F(AppearanceTest, FollowingAnotherStoreStopsFollowingTheFirst) {
    QTemporaryDir otherDir;
    UserDefaults other(otherDir.filePath(QStringLiteral("defaults.json")));
    other.setString(QStringLiteral("AppearanceMode"), QStringLiteral("dark"));

    Appearance::follow(other);
    expectPalette(Appearance::darkPalette());
    m_defaults->setString(QStringLiteral("AppearanceMode"), QStringLiteral("light"));
    expectPalette(Appearance::darkPalette());

    Appearance::follow(*m_defaults);
    expectPalette(Appearance::lightPalette());
}

TEST_F(AppearanceTest, OurPalettesAreReadable) {
    const std::pair<const char*, QPalette> palettes[] = {
        {"light", Appearance::lightPalette()},
        {"dark", Appearance::darkPalette()},
    };
    // WCAG AA: 4.5 for text, 3 for placeholder-like secondary text.
    const struct {
        QPalette::ColorRole foreground;
        QPalette::ColorRole background;
        double minimum;
    } pairs[] = {
        {QPalette::WindowText, QPalette::Window, 4.5},
        {QPalette::Text, QPalette::Base, 4.5},
        {QPalette::Text, QPalette::AlternateBase, 4.5},
        {QPalette::ButtonText, QPalette::Button, 4.5},
        {QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
        {QPalette::Link, QPalette::Base, 4.5},
        {QPalette::PlaceholderText, QPalette::Base, 3.0},
    };
    for (const auto& [name, palette] : palettes) {
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            for (const auto& pair : pairs) {
                EXPECT_GE(contrastRatio(palette.color(group, pair.foreground), palette.color(group, pair.background)),
                          pair.minimum)
                    << name << " group " << group << " roles " << pair.foreground << "/" << pair.background;
            }
        }
        // Disabled text must look disabled, yet stay legible.
        const double enabled = contrastRatio(palette.color(QPalette::Active, QPalette::Text),
                                             palette.color(QPalette::Active, QPalette::Base));
        const double disabled = contrastRatio(palette.color(QPalette::Disabled, QPalette::Text),
                                              palette.color(QPalette::Disabled, QPalette::Base));
        EXPECT_LT(disabled, enabled / 2) << name;
        EXPECT_GE(disabled, 2.0) << name;
    }
    EXPECT_GT(relativeLuminance(Appearance::lightPalette().color(QPalette::Window)),
              relativeLuminance(Appearance::darkPalette().color(QPalette::Window)) + 0.5);
}

}  // namespace
