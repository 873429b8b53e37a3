#pragma once

// Whether the app may record. Linux has no per-app grant: "authorized" means a sound server answers and
// offers a real input (not a monitor of an output); "denied" means it does not.
enum class MicrophonePermission { authorized, notDetermined, denied };
