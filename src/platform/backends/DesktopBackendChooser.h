#pragma once

// Picks the implementations of the desktop interfaces for this session and installs them. Call once at
// start, before anything uses the desktop interfaces; each back-end is made on first use.
namespace DesktopBackendChooser {

void install();

}  // namespace DesktopBackendChooser
