/*
 * Reads and owns the clipboard over a Wayland connection that a single thread uses once the
 * constructor has set it up. read() and own() queue commands with post(), which wakes run(); run()
 * carries them out in order through readNow() and ownNow() and dispatches the compositor's events
 * to the callbacks, which keep State up to date. State has no lock: it may be touched only by that
 * thread, or before it starts and after it is joined. Listener callbacks run there too and hold up
 * everything else meanwhile.
 */
#include "platform/desktop/wayland/WaylandClipboard.h"

#include "platform/base/DescriptorWait.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Version 2 adds the primary selection; version 1 serves the clipboard alone.
constexpr std::uint32_t kManagerVersion = 2;
// The compositor confirms a new selection within a millisecond; one that hangs must not hold up the app.
constexpr std::chrono::milliseconds kOwnConfirmation{250};

struct Binding {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* binding = static_cast<Binding*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && binding->seat == nullptr) {
        binding->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        // Binds no more than the compositor offers: an offered version 1 gives 1, version 3 gives
        // 2. Asking for more is a protocol error, which ends the connection.
        binding->manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, kManagerVersion)));
    }
}

// Needed although it does nothing: libwayland aborts when an event arrives whose handler is null.
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

enum class Transfer { done, timedOut, tooLarge, failed };

// Reads `fd` to its end into `into`, at most `maxBytes` in all.
Transfer readAll(int fd, std::string& into, std::size_t maxBytes, Clock::time_point deadline) {
    char buffer[65536];
    for (;;) {
        // `fd` has to be non-blocking, or read() could sit past the deadline. The deadline counts
        // only while the pipe is dry; a writer that never pauses is stopped by `maxBytes` instead.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return Transfer::done;
        }
        if (got > 0) {
            // Exactly `maxBytes` still passes. With a limit of 100 and 90 bytes held, a chunk of
            // 20 adds 10 and ends as tooLarge.
            if (into.size() + static_cast<std::size_t>(got) > maxBytes) {
                into.append(buffer, maxBytes - into.size());
                return Transfer::tooLarge;
            }
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!DescriptorWait::until(fd, POLLIN, deadline)) {
                return Transfer::timedOut;
            }
        } else if (errno != EINTR) {
            return Transfer::failed;
        }
    }
}

// A reader that goes away early must not end the process: this thread keeps SIGPIPE blocked and takes
// back any it raised.
void dropPendingPipeSignal() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    const timespec now{};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
}

bool writeAll(int fd, const std::string& data, Clock::time_point deadline) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t sent = ::write(fd, data.data() + written, data.size() - written);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!DescriptorWait::until(fd, POLLOUT, deadline)) {
                return false;
            }
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            dropPendingPipeSignal();
            return false;  // the reader went away
        }
    }
    return true;
}

}  // namespace

// Its address is the callbacks' data pointer, so it must not move while the connection lives.
// WaylandClipboard's destructor frees the Wayland objects; `listener` only points at m_listener.
struct WaylandClipboard::State {
    const Listener* listener = nullptr;
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    // The MIME types of every offer the compositor introduced and we have not destroyed.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers;
    zwlr_data_control_offer_v1* clipboard = nullptr;
    zwlr_data_control_offer_v1* primary = nullptr;
    // The source that holds the clipboard for us, with what it serves; null once another program took it.
    zwlr_data_control_source_v1* source = nullptr;
    Content content;
    std::uint64_t generation = 0;

    void dropOffer(zwlr_data_control_offer_v1* offer) {
        if (offer != nullptr && offer != clipboard && offer != primary) {
            offers.erase(offer);
            zwlr_data_control_offer_v1_destroy(offer);
        }
    }
    // Puts `offer` (null for an empty selection) into `slot` and frees the one it replaces, unless
    // the other slot still holds it. The slot has to change first, or dropOffer() would take the
    // old offer for one in use.
    void replace(zwlr_data_control_offer_v1*& slot, zwlr_data_control_offer_v1* offer) {
        zwlr_data_control_offer_v1* previous = std::exchange(slot, offer);
        if (previous != offer) {
            dropOffer(previous);
        }
    }
};

namespace {

using State = WaylandClipboard::State;

void onOfferMimeType(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
    static_cast<State*>(data)->offers[offer].emplace_back(mimeType);
}

const zwlr_data_control_offer_v1_listener kOfferListener{onOfferMimeType};

void onDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* state = static_cast<State*>(data);
    // Makes the entry before any type is announced, so an offer without types gets destroyed too.
    // The listener must be set now, as the MIME types follow in the next events.
    state->offers[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, state);
}

void onSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* state = static_cast<State*>(data);
    state->replace(state->clipboard, offer);
}

void onPrimarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* state = static_cast<State*>(data);
    state->replace(state->primary, offer);
}

void onFinished(void* data, zwlr_data_control_device_v1* device) {
    auto* state = static_cast<State*>(data);
    zwlr_data_control_device_v1_destroy(device);
    state->device = nullptr;
}

const zwlr_data_control_device_v1_listener kDeviceListener{onDataOffer, onSelection, onFinished, onPrimarySelection};

}  // namespace

namespace {

// Answers a program's paste by writing the matching item into its pipe. An outdated source or an
// unknown type gets only the closed pipe, which reads as empty. Non-blocking mode lets writeAll()
// keep its deadline. The pipe closes before `served` is called, so the program's data has ended by
// then.
void onSend(void* data, zwlr_data_control_source_v1* source, const char* mimeType, std::int32_t fd) {
    auto* state = static_cast<State*>(data);
    const auto item = std::find_if(state->content.begin(), state->content.end(),
                                   [&](const WaylandClipboard::Item& each) { return each.mimeType == mimeType; });
    bool served = false;
    if (source == state->source && item != state->content.end()) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        served = writeAll(fd, item->data, Clock::now() + WaylandClipboard::kServeDeadline);
    }
    ::close(fd);
    if (served && state->listener->served) {
        state->listener->served(state->generation, mimeType);
    }
}

// The source is destroyed in either case; only the loss of the current one clears the content and
// is reported.
void onCancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* state = static_cast<State*>(data);
    zwlr_data_control_source_v1_destroy(source);
    if (source != state->source) {
        return;  // one of ours that a newer one of ours replaced
    }
    state->source = nullptr;
    state->content.clear();
    if (state->listener->lost) {
        state->listener->lost(state->generation);
    }
}

const zwlr_data_control_source_v1_listener kSourceListener{onSend, onCancelled};

}  // namespace

WaylandClipboard::WaylandClipboard(const char* display, Listener listener)
    : m_state(std::make_unique<State>()), m_listener(std::move(listener)) {
    m_state->listener = &m_listener;
    m_available = connect(display);
    if (m_available) {
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
}

WaylandClipboard::~WaylandClipboard() {
    if (m_thread.joinable()) {
        // m_stopping is set by a command, on the thread that reads it, so it needs no lock.
        // Commands queued earlier still run, and their callbacks with them, before join() returns.
        post([this] { m_stopping = true; });
        m_thread.join();
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
    // No other thread uses State from here on. A connect() that gave up halfway leaves some
    // pointers null, hence the checks. The objects go before their display.
    State& s = *m_state;
    if (s.source != nullptr) {
        zwlr_data_control_source_v1_destroy(s.source);
    }
    for (auto& [offer, mimeTypes] : s.offers) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
    if (s.device != nullptr) {
        zwlr_data_control_device_v1_destroy(s.device);
    }
    if (s.manager != nullptr) {
        zwlr_data_control_manager_v1_destroy(s.manager);
    }
    if (s.seat != nullptr) {
        wl_seat_destroy(s.seat);
    }
    if (s.display != nullptr) {
        wl_display_flush(s.display);
        wl_display_disconnect(s.display);
    }
}

bool WaylandClipboard::connect(const char* display) {
    State& s = *m_state;
    s.display = wl_display_connect(display);
    if (s.display == nullptr) {
        return false;
    }
    wl_registry* registry = wl_display_get_registry(s.display);
    Binding binding;
    wl_registry_add_listener(registry, &kRegistryListener, &binding);
    const bool answered = wl_display_roundtrip(s.display) >= 0;
    wl_registry_destroy(registry);  // the listener's data lives on this stack only
    // Stored before the check, so the destructor frees whatever was bound even when this fails.
    s.seat = binding.seat;
    s.manager = binding.manager;
    if (!answered || s.seat == nullptr || s.manager == nullptr) {
        return false;
    }
    s.device = zwlr_data_control_manager_v1_get_data_device(s.manager, s.seat);
    zwlr_data_control_device_v1_add_listener(s.device, &kDeviceListener, &s);
    // The current selections come at once, with their offers.
    return wl_display_roundtrip(s.display) >= 0 && s.device != nullptr;
}

void WaylandClipboard::post(std::function<void()> command) {
    {
        const std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    // Written after the command is queued, so run() finds it on waking. The eventfd stays readable
    // until run() reads it: a post() just before poll() is not missed, and one read takes back
    // several writes.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void WaylandClipboard::run() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    wl_display* display = m_state->display;
    const int fd = wl_display_get_fd(display);
    bool connected = true;
    while (!m_stopping) {
        std::vector<std::function<void()>> commands;
        {
            const std::lock_guard lock(m_mutex);
            // Taken out at once and run without the lock, so a command or its callback can post()
            // again, for the next round.
            commands.swap(m_commands);
        }
        for (auto& command : commands) {
            command();
        }
        if (m_stopping) {
            break;
        }
        pollfd fds[2]{{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
        if (connected) {
            // prepare_read fails while events wait in the queue, so those are dispatched first.
            // The flush then sends what commands and callbacks asked for, since poll() sleeps
            // without a limit.
            while (wl_display_prepare_read(display) != 0) {
                wl_display_dispatch_pending(display);
            }
            wl_display_flush(display);
        }
        // After a lost connection only the wake descriptor is polled; the dead socket would end
        // every poll() at once.
        const int ready = ::poll(fds, connected ? 2 : 1, -1);
        if (connected) {
            // A successful prepare_read has to be followed by a read or a cancel.
            if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
                connected = wl_display_read_events(display) == 0;
            } else {
                wl_display_cancel_read(display);
            }
            // A compositor that went away leaves the clipboard unavailable, the commands still answered.
            connected =
                connected && (fds[1].revents & (POLLHUP | POLLERR)) == 0 && wl_display_dispatch_pending(display) >= 0;
            if (!connected) {
                // With no device, readNow() reports empty and ownNow() returns at once.
                m_state->device = nullptr;
            }
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(m_wakeFd, &count, sizeof count);
        }
    }
}

void WaylandClipboard::read(Selection selection, ReadLimits limits, std::function<void(ReadResult)> done) {
    if (!m_available) {
        // There is no thread to answer on, so `done` runs on the caller's.
        done({});
        return;
    }
    post([this, selection, limits, done = std::move(done)] { done(readNow(selection, limits)); });
}

std::uint64_t WaylandClipboard::own(Content content) {
    // Counted up from 1 even without a compositor, so 0 can mean "not ours" in a ReadResult.
    const std::uint64_t generation = m_nextGeneration++;
    if (m_available) {
        // The paste keys follow at once on a connection of their own: the compositor must hold the new
        // selection before it takes them, or the program pastes what the clipboard held before.
        auto owned = std::make_shared<std::promise<void>>();
        // The promise is shared because a std::function must be copyable, and because the command
        // may finish after the wait has given up and this call has returned. Call own() from
        // another thread: on the clipboard's own, the command could not start during the wait,
        // which would run its full time.
        std::future<void> confirmed = owned->get_future();
        post([this, content = std::move(content), generation, owned]() mutable {
            ownNow(std::move(content), generation);
            owned->set_value();
        });
        confirmed.wait_for(kOwnConfirmation);
    }
    return generation;
}

bool WaylandClipboard::isText(const std::string& mimeType) {
    // rfind() from position 0 tests the prefix only: "text/plain;charset=utf-8" counts,
    // "text/html" does not.
    return mimeType.rfind("text/plain", 0) == 0 || mimeType == "UTF8_STRING" || mimeType == "STRING" ||
           mimeType == "TEXT";
}

WaylandClipboard::ReadResult WaylandClipboard::readNow(Selection selection, const ReadLimits& limits) {
    State& s = *m_state;
    ReadResult result;
    if (s.device == nullptr) {
        return result;
    }
    // Read from ourselves we would wait for our own answer on this very thread.
    if (selection == Selection::clipboard && s.source != nullptr) {
        result.status = ReadStatus::ok;
        result.ownGeneration = s.generation;
        for (const Item& item : s.content) {
            if (!limits.textOnly || isText(item.mimeType)) {
                result.content.push_back(item);
            }
        }
        return result;
    }
    zwlr_data_control_offer_v1* offer = selection == Selection::clipboard ? s.clipboard : s.primary;
    result.status = ReadStatus::empty;
    if (offer == nullptr) {
        return result;
    }
    // Text first: one text type must come within the shorter deadline. The other names of the same text
    // (wl-copy offers five, each served by a process of its own) may take until the longer one.
    std::vector<std::string> mimeTypes = s.offers[offer];
    // Stable, so the offered order holds within each group: text/html, UTF8_STRING, image/png,
    // text/plain becomes UTF8_STRING, text/plain, text/html, image/png.
    std::stable_partition(mimeTypes.begin(), mimeTypes.end(), isText);
    const Clock::time_point start = Clock::now();
    std::size_t total = 0;
    bool textRead = false;
    result.status = ReadStatus::ok;
    // No events are dispatched in this loop, so `offer` stays valid even if the clipboard changes
    // meanwhile.
    for (const std::string& mimeType : mimeTypes) {
        const bool text = isText(mimeType);
        if (limits.textOnly && !text) {
            continue;
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            break;
        }
        // The other program writes into this pipe. Our write end has to close, or read() would
        // never see the end; the request carries a duplicate. Unflushed, the request would stay in
        // our buffer while we wait for its answer.
        zwlr_data_control_offer_v1_receive(offer, mimeType.c_str(), pipe[1]);
        ::close(pipe[1]);
        wl_display_flush(s.display);
        Item item{mimeType, {}};
        // Both deadlines count from `start`, not from each transfer. With 300 ms for text and 1000
        // ms in all, a second type begun at 250 ms has 750 ms left.
        const Clock::time_point deadline = start + (text && !textRead ? limits.textDeadline : limits.totalDeadline);
        // All types share `maxBytes`: with a limit of 100 and 60 bytes read, the next may bring
        // 40.
        const Transfer transfer = readAll(pipe[0], item.data, limits.maxBytes - total, deadline);
        ::close(pipe[0]);
        total += item.data.size();
        if (transfer == Transfer::done) {
            textRead = textRead || text;
            result.content.push_back(std::move(item));
            continue;
        }
        if (transfer == Transfer::failed) {
            continue;
        }
        // A transfer cut off by time or size keeps what arrived, the status marks it as
        // incomplete, and no further type is read.
        if (!item.data.empty()) {
            result.content.push_back(std::move(item));
        }
        result.status = transfer == Transfer::tooLarge ? ReadStatus::tooLarge : ReadStatus::timedOut;
        break;
    }
    if (result.status == ReadStatus::ok && result.content.empty()) {
        result.status = ReadStatus::empty;
    }
    return result;
}

void WaylandClipboard::ownNow(Content content, std::uint64_t generation) {
    State& s = *m_state;
    if (s.device == nullptr) {
        return;
    }
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(s.manager);
    zwlr_data_control_source_v1_add_listener(source, &kSourceListener, &s);
    std::vector<std::string> offered;
    for (const Item& item : content) {
        // A type listed twice is offered once; onSend() serves the first item of that type.
        if (std::find(offered.begin(), offered.end(), item.mimeType) == offered.end()) {
            zwlr_data_control_source_v1_offer(source, item.mimeType.c_str());
            offered.push_back(item.mimeType);
        }
    }
    // The older source of ours gets cancelled by this and goes then.
    s.source = source;
    // Source, content and generation are in place before the roundtrip below, which may already
    // dispatch onSend() for the new source and onCancelled() for the old one. Both tell the two
    // apart by s.source.
    s.content = std::move(content);
    s.generation = generation;
    zwlr_data_control_device_v1_set_selection(s.device, source);
    // Answered once the compositor has taken the selection and told the focused program of it.
    wl_display_roundtrip(s.display);
}
