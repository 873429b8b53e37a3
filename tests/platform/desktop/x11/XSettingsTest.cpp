#include "platform/desktop/x11/XSettings.h"

#include "support/PrivateXServer.h"
#include "support/XSettingsDaemon.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// GTK's animation switch as an X11 desktop's settings daemon publishes it: the property's bytes in
// either byte order among settings of every type, and read from a display of the test's own where the
// test plays the daemon.

namespace {

constexpr const char* kAnimations = "Gtk/EnableAnimations";

TEST(XSettingsTest, FindsAnIntegerAmongSettingsOfEveryTypeInEitherByteOrder) {
    struct Case {
        const char* name;
        std::string property;
        std::optional<std::int32_t> expected;
    };
    const auto others = [](bool bigEndian) {
        return SettingsProperty(bigEndian)
            .string("Net/ThemeName", "Adwaita-dark")
            .color("Gtk/ColorScheme")
            .integer("Gtk/CursorBlinkTime", 1200)
            .string("Gtk/FontName", "Cantarell 11");
    };
    const std::string complete = others(false).integer(kAnimations, 0).bytes();
    // The length of the theme name's value (after the header, its type, name and serial) made too long.
    std::string overlong = SettingsProperty(false).string("Net/ThemeName", "xxx").integer(kAnimations, 0).bytes();
    overlong[12 + 4 + 16 + 4] = '\xff';
    const Case cases[] = {
        {"off, least significant byte first", others(false).integer(kAnimations, 0).bytes(), 0},
        {"on, most significant byte first", others(true).integer(kAnimations, 1).bytes(), 1},
        {"a negative number", SettingsProperty(true).integer(kAnimations, -2).bytes(), -2},
        {"not published", others(false).bytes(), std::nullopt},
        {"published as a string", SettingsProperty(false).string(kAnimations, "1").bytes(), std::nullopt},
        {"a name that only begins alike", SettingsProperty(false).integer("Gtk/EnableAnimationsX", 1).bytes(),
         std::nullopt},
        {"cut off in its value", complete.substr(0, complete.size() - 2), std::nullopt},
        {"more settings claimed than there are", others(false).integer(kAnimations, 0).bytes(9),
         0},  // found before the end
        {"a string before it longer than the property", overlong, std::nullopt},
        {"no header", std::string(5, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XSettings::integer(c.property, kAnimations), c.expected);
    }
}

TEST(XSettingsTest, FindsATextSettingInEitherByteOrderAndNothingOfAnotherType) {
    const struct {
        const char* name;
        std::string property;
        std::optional<std::string> expected;
    } cases[] = {
        {"least significant byte first, among others",
         SettingsProperty(false).integer(kAnimations, 1).string("Net/ThemeName", "Adwaita-dark").color("Gtk/X").bytes(),
         "Adwaita-dark"},
        {"most significant byte first, a length not a multiple of four",
         SettingsProperty(true).string("Net/ThemeName", "Yaru").string("Gtk/FontName", "Ubuntu 11").bytes(), "Yaru"},
        {"empty", SettingsProperty(false).string("Net/ThemeName", "").bytes(), ""},
        {"published as an integer", SettingsProperty(false).integer("Net/ThemeName", 1).bytes(), std::nullopt},
        {"not published", SettingsProperty(false).integer(kAnimations, 1).bytes(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XSettings::string(c.property, "Net/ThemeName"), c.expected);
    }
}

TEST(XSettingsTest, ReadsTheSettingFromTheDisplaysSettingsDaemon) {
    PrivateXServer server(false);
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(XSettings::integerOnDisplay(server.display().constData(), kAnimations), std::nullopt)
        << "no daemon on the display";
    SettingsDaemon daemon(server.display());
    ASSERT_TRUE(daemon.isConnected());
    daemon.publish(SettingsProperty(false).string("Net/ThemeName", "Adwaita").integer(kAnimations, 0).bytes());
    EXPECT_EQ(XSettings::integerOnDisplay(server.display().constData(), kAnimations), 0);
    EXPECT_EQ(XSettings::integerOnDisplay(":999", kAnimations), std::nullopt) << "no X server there";
}

}  // namespace
