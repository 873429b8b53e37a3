#pragma once

#include <functional>

class AppProfileManager;
class AppUpdaterController;
class AppRelauncher;
struct AudioPaneServices;
struct PermissionPaneServices;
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
    // The Sound & Mic tab's objects, asked for only when that tab is built (the process's own are made on
    // first use); unset, the tab says it is not available.
    std::function<AudioPaneServices&()> audio;
    // The Permissions tab's, asked for each time that tab is built; unset, the tab says it is not available.
    std::function<PermissionPaneServices()> permissions;
    // The updater behind "Check for Updates..."; unset, the process's own.
    std::function<AppUpdaterController&()> updater;

    // The process's own: the shared profile manager, the user's autostart entry, this program.
    static SettingsServices standard(const ViewEnvironment& environment);
};
