#pragma once

#include <chrono>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// Synthetic key presses through XTest on an X connection of its own: shortcuts such as Ctrl+V, and text.
// Text goes out through the keys of the user's layout where a key gives the character (with Shift when
// needed, exact under Caps Lock and Num Lock); every other character is typed through its keysym,
// mapped onto key codes that nothing uses. Characters are sent in batches that fit the spare key codes,
// a character never split between two. The last batch's codes stay mapped until the next text needs
// them or the typer goes: a program that reads the new keymap late (a busy one) still reads the
// characters it was sent.
//
// Before anything is sent it waits until the user holds no modifier: a Ctrl still down would turn
// typed letters into shortcuts. Plain Xlib, no Qt. Not thread-safe: one thread uses an instance.
class X11KeyTyper {
public:
    enum class Outcome {
        sent,
        modifiersHeld,  // a modifier stayed down for the whole wait; nothing was sent
        unavailable,    // no X server or no XTest
    };

    // Connects to `displayName` (null: $DISPLAY).
    explicit X11KeyTyper(const char* displayName = nullptr);
    ~X11KeyTyper();
    X11KeyTyper(const X11KeyTyper&) = delete;
    X11KeyTyper& operator=(const X11KeyTyper&) = delete;

    bool isAvailable() const { return m_display != nullptr && m_hasXTest; }
    bool isCapsLockOn();
    // Whether the user holds any of Shift, Ctrl, Alt, Super or AltGr right now.
    bool isModifierHeld();

    // Presses the key of `keysym` with Ctrl (and Shift when `withShift`), e.g. Ctrl+V.
    Outcome pressControlShortcut(unsigned long keysym, bool withShift, std::chrono::milliseconds modifierWait);

    // `characters`: user-perceived characters in order, each as its code points.
    Outcome typeCharacters(const std::vector<std::u32string>& characters, std::chrono::milliseconds modifierWait);

    // X keysym of a code point: Latin-1 code points are their own keysym, the rest 0x01000000 + code point.
    static unsigned long keysymForCodePoint(char32_t codePoint);

private:
    struct KeyStroke {
        unsigned char keycode = 0;
        bool shift = false;
    };

    bool waitForModifiersReleased(std::chrono::milliseconds wait);
    // The layout key that gives `keysym` under the current lock state, if any.
    bool findLayoutKey(unsigned long keysym, KeyStroke& stroke);
    // Codes no key of the layout uses, ours from an earlier text included.
    std::vector<unsigned char> spareKeycodes();
    void clearBorrowed(std::vector<unsigned char> codes);
    void tap(const KeyStroke& stroke);
    void settle();

    Display* m_display = nullptr;
    bool m_hasXTest = false;
    void* m_keymap = nullptr;  // XkbDescPtr of the current job
    unsigned int m_lockedMods = 0;
    int m_group = 0;
    unsigned char m_shiftKeycode = 0;
    unsigned char m_controlKeycode = 0;
    std::vector<unsigned char> m_borrowed;  // spare codes still mapped to characters we typed
};
