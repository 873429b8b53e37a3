#pragma once

#include <cstdint>
#include <set>

struct _XDisplay;

// The test's own X connection, for input as a user makes it: keys and buttons through XTest (not
// xdotool, whose keydown adds a stray Alt_L), the pointer, the focus, and a key grab held by "another
// application". Keys are named by keysym (XK_Control_R is 0xFFE4). Whatever it still holds when it goes
// (a test that failed half-way) is released, and the lock keys it switched on are turned off. No Qt
// header.
class XTestInput {
public:
    // `display` null: $DISPLAY.
    explicit XTestInput(const char* display = nullptr);
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Releases every key and button the server has down, whoever pressed them, and turns Caps Lock and
    // Num Lock off: a test killed half-way leaves its keys held for every later test of the session.
    void resetKeyboard();

    // Each call reaches the server before it returns.
    void press(std::uint32_t keysym);
    void release(std::uint32_t keysym);
    void tap(std::uint32_t keysym);
    // By key code, for keys whose symbols were moved (this connection's own lookup may be stale).
    void tapKeyCode(int keyCode);
    int keyCodeOf(std::uint32_t keysym) { return keyCode(keysym); }
    // Swaps what two keys produce, for the whole server, as a change of layout does; swapping them
    // again restores them.
    void swapKeyCodes(int first, int second);
    // Whether any key of the server's core keyboard produces the keysym now.
    bool isMapped(std::uint32_t keysym);
    void pressButton(int button);
    void releaseButton(int button);
    void movePointer(int x, int y);
    // Raises the window and gives it the input focus, as a click would without a window manager.
    void focus(unsigned long window);
    // Whether the input focus is on the window or inside it.
    bool focusIsWithin(unsigned long window);
    // Caps Lock and Num Lock as the keyboard has them now, and switched without a key press.
    bool capsLockOn();
    bool numLockOn();
    void setCapsLock(bool on);
    void setNumLock(bool on);

    // Grabs the combination on this connection, as another application would; false when refused.
    bool grabAsAnotherApplication(std::uint32_t keysym, unsigned modifierMask);
    void ungrabAsAnotherApplication(std::uint32_t keysym, unsigned modifierMask);

    // The X modifier masks of this layout, for grabAsAnotherApplication.
    static constexpr unsigned kAltMask = 1U << 3;  // Mod1

private:
    int keyCode(std::uint32_t keysym);
    unsigned lockState();
    void lockModifier(unsigned mask, bool on);
    void noteLockKey(std::uint32_t keysym);

    _XDisplay* m_display = nullptr;
    std::set<int> m_heldKeyCodes;
    std::set<int> m_heldButtons;
    bool m_touchedLocks = false;
};
