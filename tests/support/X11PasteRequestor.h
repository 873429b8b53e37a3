#pragma once

#include <string>

struct _XDisplay;

// Another program on a connection of its own, as the one that paste keys go to: it asks for the clipboard
// the way a toolkit does on Ctrl+V. No Qt header.
class X11PasteRequestor {
public:
    X11PasteRequestor();
    ~X11PasteRequestor();
    X11PasteRequestor(const X11PasteRequestor&) = delete;
    X11PasteRequestor& operator=(const X11PasteRequestor&) = delete;

    bool isConnected() const { return m_display != nullptr; }
    // The window that owns CLIPBOARD now, or 0.
    unsigned long owner();
    // The clipboard's UTF8_STRING asked for with the present server time, as a toolkit asks with the time
    // of the key press. Empty when the owner refused or did not answer within five seconds.
    std::string pasteNow();

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
};
