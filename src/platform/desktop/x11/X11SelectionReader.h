#pragma once

#include <chrono>
#include <string>

// Reads the PRIMARY selection (the text the user last selected anywhere) over a connection of its own,
// without touching the clipboard. Blocking, for a worker thread; no Qt header.
namespace X11SelectionReader {

enum class Outcome { text, noOwner, noText, timedOut, noDisplay };

struct Result {
    Outcome outcome = Outcome::noDisplay;
    std::string utf8;  // with Outcome::text
};

// Asks the owner for the selection as UTF-8 (or Latin-1 when it offers no UTF-8) and waits for its
// answer at most `timeout`.
Result readPrimary(const char* displayName, std::chrono::milliseconds timeout);

}  // namespace X11SelectionReader
