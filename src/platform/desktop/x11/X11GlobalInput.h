#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/x11/GlobalKeyMonitor.h"

#include <QString>

#include <memory>
#include <vector>

// Global input over X11: a GlobalKeyMonitor whose reports it carries over to the main thread as queued
// calls. Needs Qt's xcb platform on the same display (to know which windows are ours).
class X11GlobalInput final : public GlobalInput {
    Q_OBJECT

public:
    // Connects to $DISPLAY; nothing (and the reason in `error`) when that fails.
    static std::unique_ptr<X11GlobalInput> start(QString* error);
    ~X11GlobalInput() override;

    bool isActive() const override { return true; }
    GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name) override;
    void ungrab(int grabId) override;
    void setButtonsWatched(bool watched) override;

private:
    X11GlobalInput() = default;
    bool isOverOwnWindow(const std::vector<unsigned long>& pointerWindows) const;

    std::unique_ptr<GlobalKeyMonitor> m_monitor;
};
