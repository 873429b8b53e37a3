#pragma once

#include <functional>

class AppProfileManager;
class AppRelauncher;
class LoginItem;
struct ViewEnvironment;

// What the settings page acts on beyond the window's shared objects; tests give their own.
struct SettingsServices {
    AppProfileManager& appProfiles;
    LoginItem& loginItem;
    AppRelauncher& relauncher;
    // Zeroes the lifetime statistics (Reset Statistics, and the first step of Erase Everything).
    std::function<void()> resetStatistics;
    // Ends the application, after an erase whose fresh copy could not be started.
    std::function<void()> quit;

    // The process's own: the shared profile manager, the user's autostart entry, this program.
    static SettingsServices standard(const ViewEnvironment& environment);
};
