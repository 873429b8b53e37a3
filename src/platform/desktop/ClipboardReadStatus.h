#pragma once

// How a read of the clipboard (or the selection) ended, for every clipboard of the desktop.
enum class ClipboardReadStatus {
    ok,
    empty,     // nobody owns it, the owner gave nothing, or there is no clipboard to read
    timedOut,  // the owner was too slow; what came in time is kept
    tooLarge,  // beyond the byte limit; what fitted is kept
};
