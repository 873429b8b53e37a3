#pragma once

class QFocusEvent;
class QKeyEvent;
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
    // A key pressed on a control that has the focus: a key that moves or presses (Tab, an arrow, Space,
    // Return) shows the keyboard in use, and from then the ring shows. A modifier alone does not, nor the
    // dictation key (Right Ctrl), held down in the setup guide's try-it step. Whether the ring came on.
    bool keyPressed(const QKeyEvent& event);
    // Whether `control` has the focus, and had it from the keyboard.
    bool showsRing(const QWidget& control) const;

private:
    bool m_fromKeyboard = false;
};
