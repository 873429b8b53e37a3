#pragma once

#include "platform/desktop/ClipboardReadLimits.h"
#include "platform/desktop/ClipboardReadStatus.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;
union _XEvent;

// The X11 side of the clipboard, on an X connection and a thread of its own: reads whatever a selection
// holds (every target, INCR transfers too) within time and size limits, owns CLIPBOARD to serve content
// of ours, tells who asked for it and when another program took the selection over, and hands owned
// content to a clipboard manager before the process ends (X11 selections die with their owner).
//
// The thread sleeps in poll() while nothing happens. Plain Xlib, no Qt.
class X11Clipboard {
public:
    struct Item {
        std::string target;  // the target's atom name: "UTF8_STRING", "text/html", "image/png"
        std::string type;    // the atom name of the data's type, as the owner gave it
        int format = 8;      // 8, 16 or 32 bits per unit
        std::string data;    // the bytes; format 32 holds 32-bit values in this machine's byte order
    };
    using Content = std::vector<Item>;

    // `empty` also when the owner answered none of the requests.
    using ReadStatus = ClipboardReadStatus;
    using ReadLimits = ClipboardReadLimits;
    struct ReadResult {
        ReadStatus status = ReadStatus::empty;
        Content content;
        // Non-zero when the selection was ours: the generation of the content we serve.
        std::uint64_t ownGeneration = 0;
    };
    struct Listener {
        // Our content of `generation` was delivered to a program that asked for `target`.
        std::function<void(std::uint64_t generation, const std::string& target)> served;
        // Another program took CLIPBOARD while we served `generation`.
        std::function<void(std::uint64_t generation)> lost;
    };

    // Connects to `displayName` (null: $DISPLAY). The listener runs on the clipboard's thread.
    X11Clipboard(const char* displayName, Listener listener);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    bool isConnected() const { return m_display != nullptr; }

    // Reads `selection` ("CLIPBOARD", "PRIMARY"); `done` runs on the clipboard's thread.
    void read(const std::string& selection, ReadLimits limits, std::function<void(ReadResult)> done);
    // Owns CLIPBOARD with `content` from now on, once the server has made us the owner (it waits for that);
    // returns the content's generation (never 0).
    std::uint64_t own(Content content);
    // Offers owned CLIPBOARD content to the clipboard manager (SAVE_TARGETS) and waits, at most `timeout`,
    // until it has taken it. Returns at once when we own nothing or no manager runs.
    void handOverToManager(std::chrono::milliseconds timeout);

    // The pseudo-targets of the selection protocol, which name no content.
    static bool isPseudoTarget(const std::string& target);

private:
    struct Transfer;
    struct State;

    void run();
    void post(std::function<void()> command);
    // Runs `command` on the clipboard's thread and waits until it has run, at most `limit`.
    void postAndWait(std::function<void()> command, std::chrono::milliseconds limit);
    void wake();
    // Handles one event of the owner side, or leaves it when it is none of its business.
    void dispatch(_XEvent& event);
    // Waits until an event satisfies `match` (which may consume it), dispatching the others, or until `deadline`.
    bool waitFor(const std::function<bool(_XEvent&)>& match, std::chrono::steady_clock::time_point deadline);
    bool nextEvent(_XEvent& event, std::chrono::steady_clock::time_point deadline);

    ReadResult readNow(const std::string& selection, const ReadLimits& limits);
    void ownNow(Content content, std::uint64_t generation);
    void handOverNow(std::chrono::milliseconds timeout);
    unsigned long serverTime();

    Display* m_display = nullptr;
    std::unique_ptr<State> m_state;
    Listener m_listener;
    std::thread m_thread;
    int m_wakeFd = -1;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_commands;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_nextGeneration{1};
};
