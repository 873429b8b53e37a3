#pragma once

// One on-screen recorder (the floating one or the notch strip), made on first use and kept.
class RecorderPanel {
public:
    virtual ~RecorderPanel() = default;
    // Nothing when already shown, or when there is nowhere to show it.
    virtual void show() = 0;
    // Nothing when not shown.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
};
