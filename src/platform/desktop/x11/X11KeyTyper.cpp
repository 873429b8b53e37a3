#include "platform/desktop/x11/X11KeyTyper.h"

#include "platform/desktop/SyntheticInput.h"
#include "platform/desktop/x11/X11ErrorTrap.h"
#include "platform/desktop/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

// Xkb's XkbBuildCoreState, in unsigned arithmetic: the macro mixes a signed group with unsigned modifiers,
// which the sign-conversion warning rejects in the sanitized build.
unsigned int coreState(unsigned int mods, int group) {
    return ((static_cast<unsigned int>(group) & 0x3U) << 13U) | (mods & 0xffU);
}

using namespace std::chrono_literals;

// Clients fetch the changed keymap when they come to the mapping change in their queue, which is before
// our keys: a mapping changed again before they got there makes the borrowed keys type something else.
// Between the batches of one long text the codes stay mapped for a while after the keys went out
// (measured under Xvfb: a loaded machine, load 10 on 8 cores, lost whole batches at 50 ms; none at
// 250 ms); after the last batch they stay mapped until the next text, so a slow reader never loses the end.
constexpr auto kMappingSettle = 50ms;
constexpr auto kMappingHold = 250ms;
// How often the modifier state is looked at while waiting for the user to let go.
constexpr auto kModifierPoll = 10ms;
// Our own key events reach the key monitor's connection a moment after the server took them; it keeps
// ignoring XTest events until this much later.
constexpr auto kMonitorGrace = 30ms;
// Keys the user may hold that would change what a typed key means.
constexpr unsigned int kHeldModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;

XkbDescPtr keymapOf(void* keymap) {
    return static_cast<XkbDescPtr>(keymap);
}

struct KeycodeRun {
    unsigned char first = 0;
    int count = 0;
};

// Consecutive spare codes become one mapping request each, so clients re-read the keymap fewer times.
std::vector<KeycodeRun> runsOf(const std::vector<unsigned char>& sorted) {
    std::vector<KeycodeRun> runs;
    for (unsigned char code : sorted) {
        if (!runs.empty() && runs.back().first + runs.back().count == code) {
            ++runs.back().count;
        } else {
            runs.push_back({code, 1});
        }
    }
    return runs;
}

}  // namespace

X11KeyTyper::X11KeyTyper(const char* displayName) {
    m_display = XOpenDisplay(displayName);
    if (m_display == nullptr) {
        return;
    }
    X11Errors::adopt(m_display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    m_hasXTest = XTestQueryExtension(m_display, &event, &error, &major, &minor) != 0;
    int opcode = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(m_display, &opcode, &event, &error, &xkbMajor, &xkbMinor) == 0) {
        m_hasXTest = false;  // without XKB the lock state and levels cannot be known
    }
    if (m_hasXTest) {
        XTestGrabControl(m_display, True);  // keep typing while another client grabs the server
    }
}

X11KeyTyper::~X11KeyTyper() {
    if (m_display != nullptr) {
        clearBorrowed(m_borrowed);
        XSync(m_display, False);
        X11Errors::release(m_display);
        XCloseDisplay(m_display);
    }
}

unsigned long X11KeyTyper::keysymForCodePoint(char32_t codePoint) {
    switch (codePoint) {
    case U'\t':
        return XK_Tab;
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
        return codePoint;
    }
    return 0x01000000UL + codePoint;
}

bool X11KeyTyper::isCapsLockOn() {
    if (!isAvailable()) {
        return false;
    }
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
}

bool X11KeyTyper::isModifierHeld() {
    if (!isAvailable()) {
        return false;
    }
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return (state.base_mods & kHeldModifierMask) != 0;
}

bool X11KeyTyper::waitForModifiersReleased(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (isModifierHeld()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kModifierPoll);
    }
    return true;
}

X11KeyTyper::Outcome X11KeyTyper::pressControlShortcut(unsigned long keysym, bool withShift,
                                                       std::chrono::milliseconds modifierWait) {
    if (!isAvailable()) {
        return Outcome::unavailable;
    }
    if (!waitForModifiersReleased(modifierWait)) {
        return Outcome::modifiersHeld;
    }
    X11ErrorTrap trap(m_display);
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    KeyCode key = XKeysymToKeycode(m_display, keysym);
    std::vector<unsigned char> borrowed;
    if (key == 0) {
        // A layout without the letter (Cyrillic, Greek): applications still match the shortcut by keysym.
        borrowed = spareKeycodes();
        if (borrowed.empty() || control == 0) {
            return Outcome::unavailable;
        }
        KeySym syms[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_display, borrowed.front(), 2, syms, 1);
        XSync(m_display, False);
        std::this_thread::sleep_for(kMappingSettle);
        key = borrowed.front();
    }
    if (control == 0) {
        return Outcome::unavailable;
    }
    {
        SyntheticInput::Sending sending;
        XTestFakeKeyEvent(m_display, control, True, CurrentTime);
        if (withShift && shift != 0) {
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, False, CurrentTime);
        if (withShift && shift != 0) {
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, control, False, CurrentTime);
        XSync(m_display, False);
        std::this_thread::sleep_for(kMonitorGrace);
    }
    if (!borrowed.empty()) {
        m_borrowed.erase(std::remove(m_borrowed.begin(), m_borrowed.end(), borrowed.front()), m_borrowed.end());
        m_borrowed.push_back(borrowed.front());
    }
    return trap.failed() ? Outcome::unavailable : Outcome::sent;
}

void X11KeyTyper::clearBorrowed(std::vector<unsigned char> codes) {
    std::sort(codes.begin(), codes.end());
    for (const KeycodeRun& run : runsOf(codes)) {
        std::vector<KeySym> none(static_cast<std::size_t>(run.count) * 2, NoSymbol);
        XChangeKeyboardMapping(m_display, run.first, 2, none.data(), run.count);
    }
    for (unsigned char code : codes) {
        m_borrowed.erase(std::remove(m_borrowed.begin(), m_borrowed.end(), code), m_borrowed.end());
    }
}

std::vector<unsigned char> X11KeyTyper::spareKeycodes() {
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (syms == nullptr) {
        return {};
    }
    std::unordered_set<unsigned char> modifierKeys;
    if (XModifierKeymap* modifiers = XGetModifierMapping(m_display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            modifierKeys.insert(modifiers->modifiermap[i]);
        }
        XFreeModifiermap(modifiers);
    }
    std::vector<unsigned char> spare;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym* row = syms + (code - minCode) * perCode;
        const bool empty = std::all_of(row, row + perCode, [](KeySym sym) { return sym == NoSymbol; });
        const bool ours = std::find(m_borrowed.begin(), m_borrowed.end(), code) != m_borrowed.end();
        if ((empty || ours) && modifierKeys.count(static_cast<unsigned char>(code)) == 0) {
            spare.push_back(static_cast<unsigned char>(code));
        }
    }
    XFree(syms);
    return spare;
}

bool X11KeyTyper::findLayoutKey(unsigned long keysym, KeyStroke& stroke) {
    XkbDescPtr keymap = keymapOf(m_keymap);
    if (keymap == nullptr) {
        return false;
    }
    // The unshifted key wins over a shifted one, and lower codes (the main block) over the keypad.
    for (const bool shift : {false, true}) {
        const unsigned int mods = m_lockedMods | (shift ? ShiftMask : 0U);
        for (int code = keymap->min_key_code; code <= keymap->max_key_code; ++code) {
            if (std::find(m_borrowed.begin(), m_borrowed.end(), code) != m_borrowed.end()) {
                continue;  // ours from an earlier text: this text may map it to something else
            }
            unsigned int consumed = 0;
            KeySym produced = NoSymbol;
            if (XkbTranslateKeyCode(keymap, static_cast<KeyCode>(code),
                                    coreState(mods, m_group), &consumed,
                                    &produced) == 0) {
                continue;
            }
            // Receivers capitalise a key whose type ignores Caps Lock (xkbcommon and Xlib alike).
            if ((mods & LockMask) != 0 && (consumed & LockMask) == 0) {
                KeySym lower = NoSymbol;
                KeySym upper = NoSymbol;
                XConvertCase(produced, &lower, &upper);
                produced = upper;
            }
            if (produced == keysym) {
                stroke = {static_cast<unsigned char>(code), shift};
                return true;
            }
        }
    }
    return false;
}

void X11KeyTyper::tap(const KeyStroke& stroke) {
    if (stroke.shift && m_shiftKeycode != 0) {
        XTestFakeKeyEvent(m_display, m_shiftKeycode, True, CurrentTime);
    }
    XTestFakeKeyEvent(m_display, stroke.keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, stroke.keycode, False, CurrentTime);
    if (stroke.shift && m_shiftKeycode != 0) {
        XTestFakeKeyEvent(m_display, m_shiftKeycode, False, CurrentTime);
    }
    XFlush(m_display);
}

void X11KeyTyper::settle() {
    XSync(m_display, False);
    std::this_thread::sleep_for(kMappingSettle);
}

X11KeyTyper::Outcome X11KeyTyper::typeCharacters(const std::vector<std::u32string>& characters,
                                                 std::chrono::milliseconds modifierWait) {
    if (!isAvailable()) {
        return Outcome::unavailable;
    }
    if (!waitForModifiersReleased(modifierWait)) {
        return Outcome::modifiersHeld;
    }
    X11ErrorTrap trap(m_display);
    XkbDescPtr keymap = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (keymap == nullptr) {
        return Outcome::unavailable;
    }
    m_keymap = keymap;
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    m_lockedMods = state.locked_mods;
    m_group = state.group;
    m_shiftKeycode = XKeysymToKeycode(m_display, XK_Shift_L);

    // Every keysym's way in: a layout key, or a place on a spare code (assigned per batch).
    std::unordered_map<unsigned long, KeyStroke> layoutKeys;
    std::unordered_set<unsigned long> needsSpare;
    for (const std::u32string& character : characters) {
        for (char32_t codePoint : character) {
            const unsigned long keysym = keysymForCodePoint(codePoint);
            if (layoutKeys.count(keysym) != 0 || needsSpare.count(keysym) != 0) {
                continue;
            }
            KeyStroke stroke;
            if (findLayoutKey(keysym, stroke)) {
                layoutKeys.emplace(keysym, stroke);
            } else {
                needsSpare.insert(keysym);
            }
        }
    }
    const std::vector<unsigned char> spares = needsSpare.empty() ? std::vector<unsigned char>() : spareKeycodes();
    const std::vector<KeycodeRun> runs = runsOf(spares);
    std::vector<KeycodeRun> sortedRuns = runs;
    std::stable_sort(sortedRuns.begin(), sortedRuns.end(),
                     [](const KeycodeRun& a, const KeycodeRun& b) { return a.count > b.count; });
    std::vector<unsigned char> spareOrder;  // longest runs first: a small batch needs one request
    for (const KeycodeRun& run : sortedRuns) {
        for (int i = 0; i < run.count; ++i) {
            spareOrder.push_back(static_cast<unsigned char>(run.first + i));
        }
    }

    SyntheticInput::Sending sending;
    std::size_t next = 0;
    while (next < characters.size()) {
        // Gather one batch: as many characters as the spare codes can carry.
        std::unordered_map<unsigned long, unsigned char> mapped;
        std::size_t end = next;
        for (; end < characters.size(); ++end) {
            std::unordered_map<unsigned long, unsigned char> extra;
            for (char32_t codePoint : characters[end]) {
                const unsigned long keysym = keysymForCodePoint(codePoint);
                if (needsSpare.count(keysym) != 0 && mapped.count(keysym) == 0 && extra.count(keysym) == 0) {
                    extra.emplace(keysym, 0);
                }
            }
            if (mapped.size() + extra.size() > spareOrder.size()) {
                if (end == next && !spareOrder.empty()) {
                    ++end;  // a character wider than all spare codes: the part that fits goes out
                }
                break;
            }
            for (auto& [keysym, code] : extra) {
                mapped.emplace(keysym, spareOrder[mapped.size()]);
            }
        }
        if (end == next) {
            break;  // no spare codes at all: what the layout cannot type is left out
        }

        std::unordered_map<unsigned char, unsigned long> byCode;
        for (const auto& [keysym, code] : mapped) {
            byCode.emplace(code, keysym);
        }
        std::vector<unsigned char> usedCodes;
        for (const auto& [code, keysym] : byCode) {
            usedCodes.push_back(code);
        }
        std::sort(usedCodes.begin(), usedCodes.end());
        const std::vector<KeycodeRun> usedRuns = runsOf(usedCodes);
        for (const KeycodeRun& run : usedRuns) {
            std::vector<KeySym> syms;
            for (int i = 0; i < run.count; ++i) {
                const KeySym keysym = byCode.at(static_cast<unsigned char>(run.first + i));
                syms.push_back(keysym);  // both levels: Shift and Caps Lock leave it alone
                syms.push_back(keysym);
            }
            XChangeKeyboardMapping(m_display, run.first, 2, syms.data(), run.count);
        }
        if (!usedRuns.empty()) {
            settle();
        }

        for (std::size_t i = next; i < end; ++i) {
            for (char32_t codePoint : characters[i]) {
                const unsigned long keysym = keysymForCodePoint(codePoint);
                if (const auto layout = layoutKeys.find(keysym); layout != layoutKeys.end()) {
                    tap(layout->second);
                } else if (const auto spare = mapped.find(keysym); spare != mapped.end()) {
                    tap({spare->second, false});
                }
            }
        }
        XSync(m_display, False);

        for (unsigned char code : usedCodes) {
            if (std::find(m_borrowed.begin(), m_borrowed.end(), code) == m_borrowed.end()) {
                m_borrowed.push_back(code);
            }
        }
        if (!usedRuns.empty() && end < characters.size()) {
            std::this_thread::sleep_for(kMappingHold);  // the next batch maps these codes anew
        }
        next = end;
    }
    std::this_thread::sleep_for(kMonitorGrace);

    XkbFreeKeyboard(keymap, 0, True);
    m_keymap = nullptr;
    return trap.failed() ? Outcome::unavailable : Outcome::sent;
}
