#pragma once

// The state of one local chat-server application as the polish settings show it.
enum class BackendState {
    absent,               // not installed, and nothing answers on its port
    installedNotRunning,  // installed, but its server does not answer
    running,              // its server answers (installed or not)
};
