#pragma once

class Clock;
class HotkeyManager;
class MenuBarManager;
class ModelContext;
class OnboardingProbes;
class TranscriptionState;
class UserDefaults;

// What the main window hands to every page it builds and to the tray popup: the long-lived objects of
// the application, passed down instead of reached through globals, so that tests and qv-shot build
// pages over their own store, settings and clock.
struct ViewEnvironment {
    TranscriptionState& transcriptionState;
    // The data store's main context (the controller's own).
    ModelContext& modelContext;
    UserDefaults& defaults;
    Clock& clock;
    // Absent where no key monitor runs (qv-shot, most tests).
    HotkeyManager* hotkeyManager = nullptr;
    MenuBarManager* menuBarManager = nullptr;
    // What the first-run wizard asks of the desktop; absent: everything is taken as granted (by the
    // Dashboard's permission banner too).
    OnboardingProbes* onboardingProbes = nullptr;
};
