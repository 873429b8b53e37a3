#pragma once

#include "hotkeys/HotkeyManager.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The manager as the tests on live input make it: the real clock, the stored settings, nothing behind
// the extra shortcuts but what a test gives, and handed over once its triggers are live.
inline std::unique_ptr<HotkeyManager> startLiveHotkeyManager(
    RecordingController& controller, UserDefaults& defaults, NotificationCenter& center, NotificationManager& notes,
    GlobalShortcuts& shortcuts, GlobalInput& input, std::function<bool()> showMainWindow = {},
    std::function<QCoro::Task<std::optional<QString>>(std::chrono::milliseconds)> readSelection = {}) {
    LogCapture log("com.quelvox.app.HotkeyManager");
    auto manager = std::make_unique<HotkeyManager>(controller, HotkeyManager::Services{
                                                                   .clock = Clock::system(),
                                                                   .defaults = defaults,
                                                                   .notifications = center,
                                                                   .notes = notes,
                                                                   .shortcuts = shortcuts,
                                                                   .input = input,
                                                                   .sessionLock = nullptr,
                                                                   .workspace = nullptr,
                                                                   .pasteLastTranscription = {},
                                                                   .retryLastTranscription = {},
                                                                   .showMainWindow = std::move(showMainWindow),
                                                                   .readSelection = std::move(readSelection),
                                                               });
    EXPECT_TRUE(eventually([&] { return log.contains(QStringLiteral("Triggers ready")); }));
    return manager;
}
