#pragma once

#include <chrono>
#include <cstddef>

// How long and how much a read of the clipboard (or the selection) may take, for every clipboard of the
// desktop: the app's Pasteboard and the X11 and Wayland clipboards beneath it, which run on threads of
// their own in plain C++.
struct ClipboardReadLimits {
    // The flavour list and the plain text must come within the first, everything within the second.
    std::chrono::milliseconds textDeadline{50};
    std::chrono::milliseconds totalDeadline{250};
    std::size_t maxBytes = std::size_t{32} << 20;
    // Only the plain-text flavours.
    bool textOnly = false;

    // The selected text: text, read once, on request, so it may take longer.
    static constexpr ClipboardReadLimits selectedText() {
        ClipboardReadLimits limits;
        limits.textDeadline = std::chrono::seconds(1);
        limits.totalDeadline = std::chrono::seconds(1);
        limits.maxBytes = std::size_t{1} << 20;
        limits.textOnly = true;
        return limits;
    }
};
