#pragma once

#include "platform/desktop/GlobalKey.h"
#include "platform/desktop/GrabOutcome.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The modifiers of a grabbed combination, in the user's terms; the monitor maps them onto the X
// modifier bits of the loaded layout (Alt and Super are whichever ModN holds those keys).
namespace GrabModifier {
inline constexpr unsigned shift = 1U << 0;
inline constexpr unsigned control = 1U << 1;
inline constexpr unsigned alt = 1U << 2;
inline constexpr unsigned super = 1U << 3;
}  // namespace GrabModifier

// Global keys and buttons on X11, for the whole desktop whichever window has the focus, on a thread of
// its own with two connections to the server:
//  - the watching connection takes XInput2 raw key and button events on the root window. They see every
//    key, tell left from right, pass other clients' grabs and are never consumed;
//  - the grabbing connection holds the passive key grabs of recorded shortcuts, whose events the focused
//    application then never sees. It is separate because a grabbing client misses the raw release of its
//    own grab.
// The thread polls both connections and a wake-up pipe, so the destructor ends it at once; closing the
// connections frees every grab. Reports are called on the monitor thread.
//
// Event times are seconds of the steady clock (CLOCK_MONOTONIC), converted from the server's 32-bit
// millisecond times through their difference from now.
class GlobalKeyMonitor {
public:
    struct Callbacks {
        // `active` follows the key as a modifier flag does: it becomes true when the key goes down and
        // false once no key of its modifier is held any more (both Alt keys held, the right one
        // released: still active). Keys that are no modifier are active while down. Repeats of a held key
        // report nothing.
        std::function<void(GlobalKey key, bool active, double time)> keyChanged;
        // Another key, or any button (the wheel included), went down while a watched key other than
        // Escape was active: the one time it can make a chord with the recording key. Which key it was
        // is not said.
        std::function<void(double time)> otherPressed;
        // Buttons other than the wheel, while buttons are watched; `pointerWindows` are the windows under
        // the pointer from the root's child down to the deepest one.
        std::function<void(int button, bool pressed, double time, std::vector<unsigned long> pointerWindows)>
            buttonChanged;
        // A grabbed combination went down or up; repeats of a held combination report nothing.
        std::function<void(int grabId, bool pressed, double time)> grabbedKey;
        // A grab's outcome changed after a keyboard mapping change (its key moved, vanished or came back).
        std::function<void(int grabId, GrabOutcome outcome)> grabChanged;
        // The keyboard mapping changed and every key was looked up again.
        std::function<void()> layoutChanged;
    };

    struct Combination {
        std::uint32_t keysym = 0;
        unsigned modifiers = 0;  // GrabModifier bits
    };

    // Connects to `displayName` (null: $DISPLAY) and starts the thread; nothing when the server cannot
    // be reached or lacks XInput 2.
    static std::unique_ptr<GlobalKeyMonitor> start(const char* displayName, Callbacks callbacks, std::string* error);

    ~GlobalKeyMonitor();
    GlobalKeyMonitor(const GlobalKeyMonitor&) = delete;
    GlobalKeyMonitor& operator=(const GlobalKeyMonitor&) = delete;

    // Grabs the combination, with Caps Lock and Num Lock in any state, under `grabId` (which replaces an
    // earlier grab of that id). Returns once the server has answered.
    GrabOutcome grab(int grabId, Combination combination);
    // Returns once the server has let the combination go.
    void ungrab(int grabId);
    // Button releases and the windows under the pointer are only taken while someone needs them;
    // presses always, since a press with a watched key held is a chord.
    void setButtonsWatched(bool watched);

    // The steady-clock seconds of an X server time, `nowMs` being the steady clock's milliseconds now.
    static double eventSeconds(std::uint32_t serverTime, std::int64_t nowMs);

private:
    struct Impl;
    explicit GlobalKeyMonitor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
