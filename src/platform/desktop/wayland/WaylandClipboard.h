#pragma once

#include "platform/desktop/ClipboardReadLimits.h"
#include "platform/desktop/ClipboardReadStatus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;

// The clipboard of a wlroots compositor (sway, Hyprland, river, labwc) and of KDE, through its data-control
// protocol (zwlr_data_control_manager_v1): reads whatever the clipboard or the primary selection holds,
// every MIME type, within time and size limits; owns the clipboard to serve content of ours, and tells who
// was served and when another program took it over. Unlike Wayland's own clipboard this needs no window
// and no focus. Wayland keeps a clipboard only while its owner runs: there is no clipboard manager to
// hand content to.
//
// On a connection and a thread of its own, which sleeps in poll() while nothing happens. Plain
// libwayland, no Qt.
class WaylandClipboard {
public:
    struct Item {
        std::string mimeType;
        std::string data;
    };
    using Content = std::vector<Item>;

    // `empty` also without a compositor, or one without data control.
    using ReadStatus = ClipboardReadStatus;
    using ReadLimits = ClipboardReadLimits;
    struct ReadResult {
        ReadStatus status = ReadStatus::empty;
        Content content;
        // Non-zero when the clipboard held our content: its generation.
        std::uint64_t ownGeneration = 0;
    };
    enum class Selection { clipboard, primary };
    struct Listener {
        // Our content of `generation` went to a program that asked for it as `mimeType`.
        std::function<void(std::uint64_t generation, const std::string& mimeType)> served;
        // Another program took the clipboard while we served `generation`.
        std::function<void(std::uint64_t generation)> lost;
    };

    // A program writes slowly into a pipe only when it is stuck: a transfer of ours gives up after this.
    static constexpr std::chrono::milliseconds kServeDeadline{2000};

    // Connects to `display` (null: $WAYLAND_DISPLAY). The listener runs on the clipboard's thread.
    WaylandClipboard(const char* display, Listener listener);
    ~WaylandClipboard();
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    // Whether the compositor offers data control on its seat.
    bool isAvailable() const { return m_available; }

    // `done` runs on the clipboard's thread.
    void read(Selection selection, ReadLimits limits, std::function<void(ReadResult)> done);
    // Owns the clipboard with `content` from now on; its generation (never 0). On return the compositor
    // holds the new selection (unless it took longer than a quarter second to say so).
    std::uint64_t own(Content content);

    // Whether a MIME type carries plain text ("text/plain;charset=utf-8", "UTF8_STRING").
    static bool isText(const std::string& mimeType);

    // The connection's objects, which the protocol's callbacks reach.
    struct State;

private:
    bool connect(const char* display);
    void run();
    void post(std::function<void()> command);
    ReadResult readNow(Selection selection, const ReadLimits& limits);
    void ownNow(Content content, std::uint64_t generation);

    std::unique_ptr<State> m_state;
    Listener m_listener;
    bool m_available = false;
    std::thread m_thread;
    int m_wakeFd = -1;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_commands;
    bool m_stopping = false;
    std::uint64_t m_nextGeneration = 1;
};
