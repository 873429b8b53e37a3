#pragma once

class QFocusEvent;
class QWidget;

// Whether a control's focus came from the keyboard (Tab, Shift+Tab, a mnemonic): only then does it wear a
// focus ring. A click, or the window giving its first control the focus as it opens, gives the focus
// without one; the window losing and regaining the activation keeps what the focus was. The control feeds
// it its focus events, and tells it when it hides.
class KeyboardFocus {
public:
    void focusIn(const QFocusEvent& event);
    void focusOut(const QFocusEvent& event);
    // The control, or its window, hid. Windows are hidden rather than deleted on close, and one opened again
    // hands its control the focus back as it activates: that is the window opening, not the keyboard.
    void hidden();
    // Whether `control` has the focus, and had it from the keyboard.
    bool showsRing(const QWidget& control) const;

private:
    bool m_fromKeyboard = false;
};
