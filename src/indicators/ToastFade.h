#pragma once

class PanelWindow;

// The fades of the two toast panels. With a compositing manager the window's opacity is animated; the
// panel shows and goes at once where nothing composites.
namespace ToastFade {

// Orders the panel front at opacity 0 and brings it to 1.
void fadeIn(PanelWindow& panel, int durationMs);
// Brings the panel to 0, then closes and deletes it. The panel must already be out of its owner's state.
void fadeOutAndClose(PanelWindow* panel, int durationMs);

}  // namespace ToastFade
