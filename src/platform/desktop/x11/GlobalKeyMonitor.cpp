/*
 * Watches a fixed set of keys and the mouse buttons anywhere on an X server and holds global
 * shortcuts, all on one thread. The connection `watch` receives XInput 2 raw events and layout
 * news; `grabber` holds the key grabs and receives their key events. start() sets both up before
 * the thread begins, and while it runs only that thread uses them: grab(), ungrab() and
 * setButtonsWatched() queue a command and wake it through a pipe. Callbacks run on that thread
 * too, so one that called grab() or ungrab() would wait for itself until the timeout.
 */
#include "platform/desktop/x11/GlobalKeyMonitor.h"

#include "platform/desktop/SyntheticInput.h"
#include "platform/desktop/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// An event older than this (or from a server whose clock is not ours) is taken as happening now.
constexpr std::int32_t kMaxEventAgeMs = 60'000;
// How long a caller waits for the monitor thread to answer a grab; it answers in one round trip.
constexpr auto kCommandTimeout = std::chrono::seconds(2);
// Deepest window path looked up under the pointer: top-level frames nest a few levels at most.
constexpr int kMaxPointerDepth = 16;
// X buttons 4 to 7 are the wheel: frequent, and never a trigger.
constexpr int kFirstWheelButton = 4;
constexpr int kLastWheelButton = 7;

// Turns the seconds that eventSeconds() gives back into a time point of the same clock, as
// SyntheticInput::wasSendingAt() takes it.
SteadyClock::time_point steadyFromSeconds(double seconds) {
    return SteadyClock::time_point(
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)));
}

// The keysyms of each watched key, in order of preference: the right Alt key is ISO_Level3_Shift on
// layouts with AltGr.
const std::array<std::vector<KeySym>, kGlobalKeyCount> kWatchedKeySyms = {{
    {XK_Alt_R, XK_ISO_Level3_Shift},
    {XK_Alt_L},
    {XK_Control_L},
    {XK_Control_R},
    {XK_Super_R},
    {XK_Shift_R},
    {XK_Escape},
}};

// The length check comes first, as the tail of a text shorter than the suffix would start before
// the text.
bool endsWith(const char* text, const char* suffix) {
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

}  // namespace

// Everything the monitor thread works with. Of what changes while it runs, only the command queue,
// the stop flag and `running` are shared with other threads; the rest is set up beforehand and
// then used by that thread alone, without a lock.
struct GlobalKeyMonitor::Impl {
    Display* watch = nullptr;
    Display* grabber = nullptr;
    int xiOpcode = 0;
    // The event code of Xkb events, or -1 if the server has no Xkb; layout changes are then
    // noticed by MappingNotify alone.
    int xkbEventBase = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    Callbacks callbacks;
    std::thread thread;
    std::atomic<bool> running{false};

    std::mutex commandMutex;
    std::deque<std::function<void()>> commands;
    bool stopRequested = false;

    // --- Owned by the monitor thread once it runs.
    int minKeyCode = 8;
    int maxKeyCode = 255;
    std::array<std::vector<int>, kGlobalKeyCount> keyCodes;
    // Indexed by key code. The bits are those of ShiftMask to Mod5Mask, and a key in no modifier
    // has 0.
    std::array<unsigned, 256> modifiersOfKeyCode{};
    std::map<KeySym, int> keyCodeOfKeySym;  // the first key producing each keysym without a level key
    unsigned altMask = Mod1Mask;
    unsigned superMask = Mod4Mask;
    unsigned numLockMask = Mod2Mask;
    // The state last reported for each watched key, so that keyChanged goes out only when it
    // changes.
    std::array<bool, kGlobalKeyCount> active{};
    // Kept per device, so that a key down on two keyboards stays held until both have let it go.
    std::set<std::pair<int, int>> held;  // (source device, key code)
    std::set<int> xtestDevices;
    bool buttonsWatched = false;

    struct Grab {
        Combination combination;
        int keyCode = 0;
        // Without the lock bits, which takeGrab() adds in every combination.
        unsigned mask = 0;
        unsigned numLockMask = 0;  // of the layout the grab was taken on
        GrabOutcome outcome = GrabOutcome::noKeyCode;
    };
    std::map<int, Grab> grabs;
    // Ids whose press was seen and whose release is still to come.
    std::set<int> downGrabs;

    // Runs after the thread was joined, or when start() gives up halfway, so a display may still
    // be null and a descriptor -1.
    ~Impl() {
        for (Display* display : {watch, grabber}) {
            if (display) {
                X11Errors::release(display);
                XCloseDisplay(display);
            }
        }
        for (int fd : {wakeRead, wakeWrite}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // --- Commands from other threads.

    bool post(std::function<void()> command) {
        {
            std::lock_guard lock(commandMutex);
            // Refusing here spares the caller a wait for a thread that would not run the command.
            if (stopRequested || !running.load()) {
                return false;
            }
            commands.push_back(std::move(command));
        }
        wake();
        return true;
    }

    // The pipe does not block. If it is full the write fails, but the bytes already in it wake the
    // thread just as well.
    void wake() const {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    }

    // False once a stop is requested, which ends run(); commands still in the queue are then not
    // run.
    bool runCommands() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(commandMutex);
            if (stopRequested) {
                return false;
            }
            // Taken out under the lock but run without it, so that other threads can post
            // meanwhile, and a command or its callbacks could post as well without locking the
            // mutex twice.
            batch.swap(commands);
        }
        for (auto& command : batch) {
            command();
        }
        return true;
    }

    // --- The thread.

    void run() {
        std::array<pollfd, 3> fds{{
            {ConnectionNumber(watch), POLLIN, 0},
            {ConnectionNumber(grabber), POLLIN, 0},
            {wakeRead, POLLIN, 0},
        }};
        // Commands and both event queues come before poll(). A round trip such as XSync can move
        // events from the socket into Xlib's own queue, where poll() does not see them and would
        // sleep on. `watch` is drained first, because a layout change handled there makes round
        // trips on `grabber`.
        while (runCommands()) {
            drain(watch);
            drain(grabber);
            for (auto& fd : fds) {
                fd.revents = 0;
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (fds[2].revents & POLLIN) {
                char bytes[64];
                // Reads until the non-blocking pipe is empty. No command is missed by this: each
                // is queued before its byte is written, and runCommands() comes next.
                while (::read(wakeRead, bytes, sizeof bytes) > 0) {
                }
            }
            if ((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR | POLLNVAL)) {
                break;  // the server went away
            }
        }
        // From here on post() refuses commands instead of queueing them for nobody.
        running.store(false);
    }

    void drain(Display* display) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (display == watch) {
                handleWatchEvent(event);
            } else {
                handleGrabEvent(event);
            }
        }
    }

    // --- Layout.

    void loadKeyboardLayout() {
        XDisplayKeycodes(watch, &minKeyCode, &maxKeyCode);
        // The table holds perKeyCode keysyms for each key, key after key. With minKeyCode 8 and 7
        // keysyms per key, index 30 is key code 38, and its unshifted keysym stands at map[210].
        const int count = maxKeyCode - minKeyCode + 1;
        int perKeyCode = 0;
        KeySym* map = XGetKeyboardMapping(watch, static_cast<KeyCode>(minKeyCode), count, &perKeyCode);
        keyCodeOfKeySym.clear();
        for (auto& codes : keyCodes) {
            codes.clear();
        }
        if (map) {
            // Unshifted keys first: a keysym is grabbed on the key that gives it without Shift if any.
            for (int level = 0; level < std::min(perKeyCode, 2); ++level) {
                for (int index = 0; index < count; ++index) {
                    if (const KeySym sym = map[index * perKeyCode + level]; sym != NoSymbol) {
                        // emplace() keeps an existing entry, so if several keys give a keysym, the
                        // lowest level wins and within it the lowest key code.
                        keyCodeOfKeySym.emplace(sym, minKeyCode + index);
                    }
                }
            }
            for (std::size_t key = 0; key < kGlobalKeyCount; ++key) {
                for (const KeySym wanted : kWatchedKeySyms[key]) {
                    for (int index = 0; index < count; ++index) {
                        if (map[index * perKeyCode] == wanted) {
                            keyCodes[key].push_back(minKeyCode + index);
                        }
                    }
                    // The later keysyms are only a fallback: on a layout with an Alt_R key, a
                    // separate ISO_Level3_Shift key is not watched as well.
                    if (!keyCodes[key].empty()) {
                        break;
                    }
                }
            }
            XFree(map);
        }

        modifiersOfKeyCode.fill(0);
        if (XModifierKeymap* modifiers = XGetModifierMapping(watch)) {
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int slot = 0; slot < modifiers->max_keypermod; ++slot) {
                    // The table has max_keypermod slots for each modifier, with 0 in the unused
                    // ones. With 4 slots each, modifier 3 has the slots 12 to 15, and its bit 1 <<
                    // 3 is Mod1Mask.
                    const KeyCode code = modifiers->modifiermap[modifier * modifiers->max_keypermod + slot];
                    if (code != 0) {
                        modifiersOfKeyCode[code] |= 1U << modifier;
                    }
                }
            }
            XFreeModifiermap(modifiers);
        }
        // Comes after both tables are filled, since modifierOfKeySyms() reads them. Num Lock falls
        // back to 0, which tells lockVariants() that there is no such modifier to allow for.
        altMask = modifierOfKeySyms({XK_Alt_L, XK_Alt_R, XK_Meta_L}, Mod1Mask);
        superMask = modifierOfKeySyms({XK_Super_L, XK_Super_R}, Mod4Mask);
        numLockMask = modifierOfKeySyms({XK_Num_Lock}, 0);
    }

    // Tries the keysyms in order and takes the first whose key carries a ModN modifier; a keysym
    // that is missing from the layout, or whose key has no such modifier, is passed over.
    unsigned modifierOfKeySyms(std::initializer_list<KeySym> syms, unsigned fallback) const {
        for (const KeySym sym : syms) {
            if (const auto found = keyCodeOfKeySym.find(sym); found != keyCodeOfKeySym.end()) {
                // Only the ModN bits: Alt in Control would make no sense.
                if (const unsigned mask =
                        modifiersOf(found->second) & ~static_cast<unsigned>(ShiftMask | LockMask | ControlMask)) {
                    return mask;
                }
            }
        }
        return fallback;
    }

    // Built anew at each hierarchy change, because devices come and go while the monitor runs.
    void refreshXtestDevices() {
        xtestDevices.clear();
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(watch, XIAllDevices, &count);
        for (int index = 0; index < count; ++index) {
            // Every master pair has its own XTest devices, named after the master.
            const XIDeviceInfo& device = devices[index];
            if (endsWith(device.name, " XTEST keyboard") || endsWith(device.name, " XTEST pointer")) {
                xtestDevices.insert(device.deviceid);
            }
        }
        if (devices) {
            XIFreeDeviceInfo(devices);
        }
    }

    // XISelectEvents replaces the earlier mask for the same device, so the whole set is built each
    // time; that is also how button releases stop coming once buttons are no longer watched.
    void selectWatchEvents() {
        unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(rawBits, XI_RawKeyPress);
        XISetMask(rawBits, XI_RawKeyRelease);
        // Presses at all times: one made while the recording key is held is a chord, which the key's
        // own press cannot wait to ask for.
        XISetMask(rawBits, XI_RawButtonPress);
        if (buttonsWatched) {
            XISetMask(rawBits, XI_RawButtonRelease);
        }
        unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
        // XInput accepts this event for XIAllDevices only, so it needs a mask apart from the raw
        // events, which are taken from the master devices.
        XISetMask(hierarchyBits, XI_HierarchyChanged);
        XIEventMask masks[2] = {
            {XIAllMasterDevices, static_cast<int>(sizeof rawBits), rawBits},
            {XIAllDevices, static_cast<int>(sizeof hierarchyBits), hierarchyBits},
        };
        XISelectEvents(watch, DefaultRootWindow(watch), masks, 2);
        XFlush(watch);
    }

    // --- Times.

    static double eventTime(Time serverTime) {
        const auto nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
        return eventSeconds(static_cast<std::uint32_t>(serverTime), static_cast<std::int64_t>(nowMs));
    }

    // Both conditions are needed. Other programs send through the XTest devices too, and the user
    // may type on a real keyboard while we are sending; neither is dropped.
    bool isOurOwnSynthetic(int sourceDevice, double time) const {
        return xtestDevices.count(sourceDevice) > 0 && SyntheticInput::wasSendingAt(steadyFromSeconds(time));
    }

    // --- Watching connection.

    void handleWatchEvent(XEvent& event) {
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode) {
            // The data of a generic event has to be fetched separately and given back, so every
            // case of the switch ends at XFreeEventData().
            if (!XGetEventData(watch, &event.xcookie)) {
                return;
            }
            switch (event.xcookie.evtype) {
            case XI_RawKeyPress:
            case XI_RawKeyRelease:
                handleRawKey(*static_cast<XIRawEvent*>(event.xcookie.data), event.xcookie.evtype == XI_RawKeyPress);
                break;
            case XI_RawButtonPress:
            case XI_RawButtonRelease:
                handleRawButton(*static_cast<XIRawEvent*>(event.xcookie.data),
                                event.xcookie.evtype == XI_RawButtonPress);
                break;
            case XI_HierarchyChanged:
                refreshXtestDevices();
                break;
            default:
                break;
            }
            XFreeEventData(watch, &event.xcookie);
            return;
        }
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            keyboardMappingChanged();
        } else if (xkbEventBase >= 0 && event.type == xkbEventBase) {
            // All Xkb events share one event code, and xkb_type tells them apart.
            const auto& xkb = reinterpret_cast<const XkbAnyEvent&>(event);
            if (xkb.xkb_type == XkbMapNotify || xkb.xkb_type == XkbNewKeyboardNotify) {
                keyboardMappingChanged();
            }
        }
    }

    // Raw events come whichever window has the focus. A press can only switch a watched key on; a
    // release switches it off once nothing that is still held counts for it.
    void handleRawKey(const XIRawEvent& raw, bool pressed) {
        const double time = eventTime(raw.time);
        if (isOurOwnSynthetic(raw.sourceid, time)) {
            return;
        }
        const int keyCode = raw.detail;
        const auto heldKey = std::make_pair(raw.sourceid, keyCode);
        if (pressed) {
            if (!held.insert(heldKey).second) {
                return;  // auto-repeat of a key that is down
            }
        } else {
            held.erase(heldKey);
        }
        if (pressed && !isWatchedKeyCode(keyCode)) {
            reportOtherPress(time);
        }
        for (std::size_t key = 0; key < kGlobalKeyCount; ++key) {
            const bool isThisKey =
                std::find(keyCodes[key].begin(), keyCodes[key].end(), keyCode) != keyCodes[key].end();
            bool nowActive = active[key];
            if (pressed) {
                nowActive = active[key] || isThisKey;
            } else if (active[key]) {
                // A watched modifier key goes by its modifier rather than by its own key. Say
                // Alt_R and Alt_L both carry Mod1: press Alt_R, press Alt_L, release Alt_R, and
                // Mod1 is still held by Alt_L, so Alt_R stays active until Alt_L is up too. A key
                // without a modifier, as Escape usually is, goes by its own key codes.
                const unsigned modifier = modifierOfKey(key);
                const bool touchesModifier = isThisKey || (modifier != 0 && (modifiersOf(keyCode) & modifier));
                if (touchesModifier) {
                    nowActive = modifier != 0 ? isModifierHeld(modifier) : isAnyHeld(keyCodes[key]);
                }
            }
            if (nowActive != active[key]) {
                active[key] = nowActive;
                if (callbacks.keyChanged) {
                    callbacks.keyChanged(static_cast<GlobalKey>(key), nowActive, time);
                }
            }
        }
    }

    bool isWatchedKeyCode(int keyCode) const {
        return std::any_of(keyCodes.begin(), keyCodes.end(), [keyCode](const std::vector<int>& codes) {
            return std::find(codes.begin(), codes.end(), keyCode) != codes.end();
        });
    }

    // Only while a key that can be the recording key is active: other presses tell nothing then, and
    // are not handed on.
    void reportOtherPress(double time) const {
        if (holdsChordableKey(active) && callbacks.otherPressed) {
            callbacks.otherPressed(time);
        }
    }

    // The mask keeps the index within the 256 entries.
    unsigned modifiersOf(int keyCode) const { return modifiersOfKeyCode[static_cast<std::size_t>(keyCode) & 0xFF]; }

    // A watched key can sit on several key codes, whose modifiers are joined. The result is 0 if
    // none of them is a modifier on this layout.
    unsigned modifierOfKey(std::size_t key) const {
        unsigned mask = 0;
        for (const int code : keyCodes[key]) {
            mask |= modifiersOf(code);
        }
        return mask;
    }

    bool isModifierHeld(unsigned modifier) const {
        return std::any_of(held.begin(), held.end(),
                           [&](const auto& key) { return (modifiersOf(key.second) & modifier) != 0; });
    }

    bool isAnyHeld(const std::vector<int>& codes) const {
        return std::any_of(held.begin(), held.end(), [&](const auto& key) {
            return std::find(codes.begin(), codes.end(), key.second) != codes.end();
        });
    }

    // One press can serve twice: as a sign of a chord for otherPressed, whatever the button, and
    // as a button of its own for buttonChanged, which needs buttonsWatched and leaves the wheel
    // out.
    void handleRawButton(const XIRawEvent& raw, bool pressed) {
        const int button = raw.detail;
        const double time = eventTime(raw.time);
        if (isOurOwnSynthetic(raw.sourceid, time)) {
            return;
        }
        // A turn of the wheel with Control held zooms: a chord as much as a click is.
        if (pressed) {
            reportOtherPress(time);
        }
        if (!buttonsWatched || (button >= kFirstWheelButton && button <= kLastWheelButton)) {
            return;
        }
        // Only a press looks up the windows under the pointer; a release goes out with an empty
        // list.
        std::vector<unsigned long> windows;
        if (pressed) {
            windows = pointerWindows();
        }
        if (callbacks.buttonChanged) {
            callbacks.buttonChanged(button, pressed, time, std::move(windows));
        }
    }

    // Follows the child under the pointer from the root downwards, so the outermost window comes
    // first and the root itself is left out. The server is asked now, so the path is that of the
    // pointer at handling time, which can be a little after the press.
    std::vector<unsigned long> pointerWindows() const {
        std::vector<unsigned long> path;
        Window window = DefaultRootWindow(watch);
        for (int depth = 0; depth < kMaxPointerDepth; ++depth) {
            Window root = 0;
            Window child = 0;
            int rootX = 0;
            int rootY = 0;
            int x = 0;
            int y = 0;
            unsigned mask = 0;
            if (!XQueryPointer(watch, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == None) {
                break;
            }
            path.push_back(child);
            window = child;
        }
        return path;
    }

    // --- Grabbing connection.

    void handleGrabEvent(XEvent& event) {
        // Refreshes only what Xlib keeps for this connection. Taking grabs again is left to the
        // watching connection, which receives the same news.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            return;
        }
        if (event.type != KeyPress && event.type != KeyRelease) {
            return;
        }
        const XKeyEvent& key = event.xkey;
        const double time = eventTime(key.time);
        if (event.type == KeyPress) {
            // Core events do not name their device: while our own keys are on the way, none counts.
            if (SyntheticInput::wasSendingAt(steadyFromSeconds(time))) {
                // The press does not enter downGrabs either, so its release reports nothing.
                return;
            }
            const unsigned state = key.state & ~(LockMask | numLockMask);
            // Several ids can share one combination, and each of them is told. The repeats of a
            // held key find their id in downGrabs already, so a press is reported once.
            for (const auto& [id, grab] : grabs) {
                if (grab.outcome == GrabOutcome::grabbed && grab.keyCode == static_cast<int>(key.keycode) &&
                    grab.mask == state && downGrabs.insert(id).second && callbacks.grabbedKey) {
                    callbacks.grabbedKey(id, true, time);
                }
            }
            return;
        }
        // The release goes by the key alone: the modifiers may be up already.
        for (auto it = downGrabs.begin(); it != downGrabs.end();) {
            const auto grab = grabs.find(*it);
            if (grab == grabs.end() || grab->second.keyCode == static_cast<int>(key.keycode)) {
                // Copied before the erase, which makes the old iterator invalid.
                const int id = *it;
                it = downGrabs.erase(it);
                if (grab != grabs.end() && callbacks.grabbedKey) {
                    callbacks.grabbedKey(id, false, time);
                }
            } else {
                ++it;
            }
        }
    }

    // Translates the combination into the key code and mask it has on the current layout, without
    // asking the server. A keysym that no key gives leaves key code 0, which takeGrab() answers
    // with noKeyCode.
    void resolve(Grab& grab) const {
        grab.keyCode = 0;
        if (const auto found = keyCodeOfKeySym.find(grab.combination.keysym); found != keyCodeOfKeySym.end()) {
            grab.keyCode = found->second;
        }
        const unsigned modifiers = grab.combination.modifiers;
        grab.numLockMask = numLockMask;
        grab.mask = ((modifiers & GrabModifier::shift) ? ShiftMask : 0U) |
                    ((modifiers & GrabModifier::control) ? ControlMask : 0U) |
                    ((modifiers & GrabModifier::alt) ? altMask : 0U) |
                    ((modifiers & GrabModifier::super) ? superMask : 0U);
    }

    // The server matches the modifiers of a grab exactly, so a grab without the lock bits would
    // not work while Caps Lock or Num Lock is on. For Control (4) with Num Lock on Mod2 (16), the
    // masks to grab are 4, 6, 20 and 22.
    static std::vector<unsigned> lockVariants(unsigned numLock) {
        std::vector<unsigned> variants{0, LockMask};
        if (numLock != 0) {
            variants.push_back(numLock);
            variants.push_back(numLock | LockMask);
        }
        return variants;
    }

    // The server has one grab for a key and mask of this client, however many ids want it. With
    // this check a second id joins the existing grab, and letting one id go does not take the grab
    // from the other.
    bool heldByAnotherGrab(int id, int keyCode, unsigned mask) const {
        return std::any_of(grabs.begin(), grabs.end(), [&](const auto& entry) {
            return entry.first != id && entry.second.outcome == GrabOutcome::grabbed &&
                   entry.second.keyCode == keyCode && entry.second.mask == mask;
        });
    }

    GrabOutcome takeGrab(int id, const Grab& grab) {
        if (grab.keyCode == 0) {
            return GrabOutcome::noKeyCode;
        }
        if (heldByAnotherGrab(id, grab.keyCode, grab.mask)) {
            return GrabOutcome::grabbed;
        }
        const Window root = DefaultRootWindow(grabber);
        // X errors arrive later than the requests that cause them. The first sync and take() pick
        // up what earlier requests left behind, so that an error found after the second sync
        // belongs to these grabs.
        XSync(grabber, False);
        X11Errors::take(grabber);
        for (const unsigned variant : lockVariants(grab.numLockMask)) {
            // With both modes asynchronous, the keyboard does not freeze while a grabbed key is
            // being handled.
            XGrabKey(grabber, grab.keyCode, grab.mask | variant, root, False, GrabModeAsync, GrabModeAsync);
        }
        XSync(grabber, False);
        if (X11Errors::take(grabber) != Success) {
            // Our variants that did succeed go again; ungrabbing another client's grab does nothing.
            for (const unsigned variant : lockVariants(grab.numLockMask)) {
                XUngrabKey(grabber, grab.keyCode, grab.mask | variant, root);
            }
            XSync(grabber, False);
            X11Errors::take(grabber);
            return GrabOutcome::inUse;
        }
        return GrabOutcome::grabbed;
    }

    // A grab that was not obtained has nothing to release, and one that another id still uses
    // stays with the server. The variants are built from the grab's own numLockMask, since the
    // current layout may have another.
    void releaseGrab(int id, const Grab& grab) {
        if (grab.outcome != GrabOutcome::grabbed || heldByAnotherGrab(id, grab.keyCode, grab.mask)) {
            return;
        }
        const Window root = DefaultRootWindow(grabber);
        for (const unsigned variant : lockVariants(grab.numLockMask)) {
            XUngrabKey(grabber, grab.keyCode, grab.mask | variant, root);
        }
        XSync(grabber, False);
        X11Errors::take(grabber);
    }

    // An id that already has a grab lets it go first, so it never holds two. The entry is stored
    // even when the grab failed, so that keyboardMappingChanged() can try again once the layout
    // gives it another key.
    GrabOutcome doGrab(int id, Combination combination) {
        doUngrab(id);
        Grab grab;
        grab.combination = combination;
        resolve(grab);
        grab.outcome = takeGrab(id, grab);
        grabs[id] = grab;
        return grab.outcome;
    }

    void doUngrab(int id) {
        const auto found = grabs.find(id);
        if (found == grabs.end()) {
            return;
        }
        // Copied, because the entry leaves the map before releaseGrab() reads it. If the key is
        // still down, its release is not reported any more, as the id has left downGrabs.
        const Grab grab = found->second;
        grabs.erase(found);
        downGrabs.erase(id);
        releaseGrab(id, grab);
    }

    // Also called when another device sends a key (the server then announces its keyboard anew), which
    // changes nothing here: only grabs whose key or modifiers moved are taken again, so that a grabbed
    // combination is never let go for nothing.
    void keyboardMappingChanged() {
        const auto oldKeyCodes = keyCodes;
        const auto oldModifiers = modifiersOfKeyCode;
        const auto oldKeySyms = keyCodeOfKeySym;
        loadKeyboardLayout();
        if (keyCodes == oldKeyCodes && modifiersOfKeyCode == oldModifiers && keyCodeOfKeySym == oldKeySyms) {
            return;
        }
        std::vector<int> moved;
        for (const auto& [id, grab] : grabs) {
            // Resolved on a copy: the map has to keep the key and mask that the server really
            // holds until they are released below.
            Grab next = grab;
            resolve(next);
            if (next.keyCode != grab.keyCode || next.mask != grab.mask || next.numLockMask != grab.numLockMask) {
                moved.push_back(id);
            }
        }
        // All the old grabs go before any new one is taken. If two shortcuts swapped keys and each
        // were moved in turn, releasing the second would ungrab the key that the first had just
        // got. Setting each outcome to noKeyCode on the way lets the last of several ids that
        // share a combination do the actual ungrab.
        const auto before = grabs;
        for (const int id : moved) {
            releaseGrab(id, before.at(id));
            grabs[id].outcome = GrabOutcome::noKeyCode;
            downGrabs.erase(id);
        }
        for (const int id : moved) {
            Grab& grab = grabs[id];
            resolve(grab);
            grab.outcome = takeGrab(id, grab);
            // Goes out for every grab that moved, even when the outcome is what it was before.
            if (callbacks.grabChanged) {
                callbacks.grabChanged(id, grab.outcome);
            }
        }
        if (callbacks.layoutChanged) {
            callbacks.layoutChanged();
        }
    }
};

GlobalKeyMonitor::GlobalKeyMonitor(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

std::unique_ptr<GlobalKeyMonitor> GlobalKeyMonitor::start(const char* displayName, Callbacks callbacks,
                                                          std::string* error) {
    auto fail = [error](const char* why) -> std::unique_ptr<GlobalKeyMonitor> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    // On each early return below, the destructor of Impl closes whatever has been opened by then.
    auto impl = std::make_unique<Impl>();
    impl->callbacks = std::move(callbacks);
    impl->watch = XOpenDisplay(displayName);
    impl->grabber = impl->watch ? XOpenDisplay(displayName) : nullptr;
    if (!impl->watch || !impl->grabber) {
        return fail("cannot connect to the X server");
    }
    X11Errors::adopt(impl->watch);
    X11Errors::adopt(impl->grabber);

    int event = 0;
    int errorBase = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(impl->watch, "XInputExtension", &impl->xiOpcode, &event, &errorBase) ||
        XIQueryVersion(impl->watch, &major, &minor) != Success) {
        return fail("the X server has no XInput 2");
    }
    int xkbOpcode = 0;
    int xkbError = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(impl->watch, &xkbOpcode, &impl->xkbEventBase, &xkbError, &xkbMajor, &xkbMinor)) {
        constexpr unsigned kLayoutEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        // The first mask names the bits to change and the second gives their new values, so
        // passing it twice switches these events on.
        XkbSelectEvents(impl->watch, XkbUseCoreKbd, kLayoutEvents, kLayoutEvents);
    } else {
        impl->xkbEventBase = -1;
    }
    // A held shortcut repeats as presses alone instead of release and press pairs.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(impl->grabber, True, &supported);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail("cannot create the wake-up pipe");
    }
    impl->wakeRead = pipeFds[0];
    impl->wakeWrite = pipeFds[1];

    // These round trips run on the caller's thread and are over before the monitor thread starts,
    // so the two do not use a connection at the same time. The layout is there before the first
    // event or grab needs it.
    impl->loadKeyboardLayout();
    impl->refreshXtestDevices();
    impl->selectWatchEvents();
    XSync(impl->watch, False);
    XSync(impl->grabber, False);

    // Set before the thread exists, so that a grab() right after start() is not refused.
    impl->running.store(true);
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<GlobalKeyMonitor>(new GlobalKeyMonitor(std::move(impl)));
}

// The flag is set before the byte is written, so the thread finds it when it wakes. The join has
// to come before Impl is destroyed, because that closes the connections the thread works on; the
// server drops the remaining grabs when their connection closes.
GlobalKeyMonitor::~GlobalKeyMonitor() {
    {
        std::lock_guard lock(d->commandMutex);
        d->stopRequested = true;
    }
    d->wake();
    if (d->thread.joinable()) {
        d->thread.join();
    }
}

// Runs doGrab() on the monitor thread and waits for its outcome. The promise is shared with the
// command, so that it still exists for set_value() if the caller has stopped waiting.
GrabOutcome GlobalKeyMonitor::grab(int grabId, Combination combination) {
    auto promise = std::make_shared<std::promise<GrabOutcome>>();
    auto answer = promise->get_future();
    Impl* impl = d.get();
    if (!d->post([impl, promise, grabId, combination] { promise->set_value(impl->doGrab(grabId, combination)); })) {
        return GrabOutcome::unavailable;
    }
    if (answer.wait_for(kCommandTimeout) != std::future_status::ready) {
        return GrabOutcome::unavailable;
    }
    return answer.get();
}

// Waits like grab(), so that after an answer in time no further grabbedKey comes for this id.
void GlobalKeyMonitor::ungrab(int grabId) {
    auto done = std::make_shared<std::promise<void>>();
    auto answer = done->get_future();
    Impl* impl = d.get();
    if (d->post([impl, done, grabId] {
            impl->doUngrab(grabId);
            done->set_value();
        })) {
        answer.wait_for(kCommandTimeout);
    }
}

// Does not wait for the thread. The comparison is part of the command, because buttonsWatched
// belongs to the monitor thread, and it saves a new selection when nothing changes.
void GlobalKeyMonitor::setButtonsWatched(bool watched) {
    Impl* impl = d.get();
    d->post([impl, watched] {
        if (impl->buttonsWatched != watched) {
            impl->buttonsWatched = watched;
            impl->selectWatchEvents();
        }
    });
}

// Puts a 32-bit server time on the scale of the 64-bit `nowMs`, in seconds. With nowMs 4294967396,
// whose low 32 bits are 100, and serverTime 4294967290, the difference wraps to an age of 106, and
// the result is 4294967.29. A negative age, or one above 60000, gives the time of `nowMs` instead.
double GlobalKeyMonitor::eventSeconds(std::uint32_t serverTime, std::int64_t nowMs) {
    // Unsigned subtraction wraps with the server's 49.7-day counter; as signed it is the age.
    const auto age = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - serverTime);
    if (age < 0 || age > kMaxEventAgeMs) {
        return static_cast<double>(nowMs) / 1000.0;
    }
    // Whole milliseconds, as the server counts: two events of one server time get one time here, and
    // later server times never come out earlier.
    return static_cast<double>(nowMs - age) / 1000.0;
}
