#pragma once

#include <QString>

#include <functional>
#include <optional>

// Decides whether filler words are removed from a dictation made in a given application. The
// per-application profiles install their lookup here; until then, and whenever no application is known
// (a retry, a re-paste), the global "RemoveFillerWords" setting answers (on unless turned off).
//
// Main thread only, like the output filter that asks it.
class FillerRemovalPolicy {
public:
    using Resolver = std::function<bool(const std::optional<QString>& appBundleID)>;

    FillerRemovalPolicy() = delete;

    // Whether fillers are removed for the application; no identifier means the global setting.
    static bool removesFillers(const std::optional<QString>& appBundleID);
    // Replaces the lookup; an empty resolver restores the global-setting one.
    static void setResolver(Resolver resolver);
    // The global "RemoveFillerWords" setting of the standard user defaults.
    static bool globalSetting();
};
