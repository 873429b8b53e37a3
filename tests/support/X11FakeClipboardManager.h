#pragma once

#include <atomic>
#include <string>
#include <thread>

// A clipboard manager as desktops run one, reduced to what a quitting program relies on: it owns
// CLIPBOARD_MANAGER, and when asked to SAVE_TARGETS it copies the clipboard's plain text and takes the
// clipboard over, so the text outlives its owner. Its own connection and thread; plain Xlib.
class X11FakeClipboardManager {
public:
    X11FakeClipboardManager();
    ~X11FakeClipboardManager();
    X11FakeClipboardManager(const X11FakeClipboardManager&) = delete;
    X11FakeClipboardManager& operator=(const X11FakeClipboardManager&) = delete;

    bool isRunning() const { return m_running; }
    int saves() const { return m_saves; }

private:
    void run();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
};
