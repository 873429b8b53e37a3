#pragma once

#include "platform/desktop/ApplicationWorkspace.h"

#include <QHash>

// The desktop as a test sets it: the frontmost application and the installed ones.
class FakeApplicationWorkspace final : public ApplicationWorkspace {
public:
    std::optional<RunningApplication> frontmost;
    QHash<QString, InstalledApplication> installed;
    QList<quint64> activated;
    // Whether an activated application comes to the front, as a window manager brings it.
    bool activationBringsToFront = false;
    // With no frontmost application: whether the desktop says that nobody has the keyboard (else it
    // cannot tell).
    bool nobodyFocused = false;

    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    KeyboardFocus keyboardFocus() override {
        return !frontmost && nobodyFocused ? KeyboardFocus::nobody() : KeyboardFocus::of(frontmost);
    }
    bool activate(const RunningApplication& application) override {
        activated << application.window;
        if (activationBringsToFront) {
            frontmost = application;
        }
        return true;
    }
    std::optional<InstalledApplication> installedApplication(const QString& bundleID) override {
        const auto found = installed.constFind(bundleID);
        if (found == installed.cend()) {
            return std::nullopt;
        }
        return found.value();
    }

    static RunningApplication app(const QString& bundleID, const QString& name, qint64 pid = 4242) {
        RunningApplication application;
        application.bundleID = bundleID;
        application.localizedName = name;
        application.processIdentifier = pid;
        application.window = static_cast<quint64>(pid) * 10;
        return application;
    }
};
