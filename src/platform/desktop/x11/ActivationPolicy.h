#pragma once

class QWindow;

// The stand-in for an application's activation policy. Regular: the app's windows show in the taskbar
// and the pager. Accessory ("tray only"): its ordinary windows carry the EWMH skip-taskbar and
// skip-pager states, so Quelvox lives in the tray alone. Works on X11 (XWayland included); elsewhere it
// changes nothing.
namespace ActivationPolicy {

enum class Policy { regular, accessory };

// Applies `policy` to every ordinary top-level window that exists now, and from then on to each one
// as it is shown.
void set(Policy policy);
Policy current();

// Gives one window the current policy's taskbar state now.
void apply(QWindow* window);

// A normal window or a dialog: not a popup, tool window, tooltip or splash screen.
bool isOrdinaryWindow(const QWindow* window);

}  // namespace ActivationPolicy
