/*
 * Owns and reads X selections on one thread with its own display connection, serving other
 * programs' requests while it waits for answers to its own. Public calls queue commands under a
 * mutex and wake the thread through an eventfd; the thread runs them between X events. Each wait
 * inside a command passes unrelated events to dispatch(), so ownership, requests and large
 * transfers keep moving during a read or a handover. The thread alone touches the shared state
 * between its start and its join, which is why that state has no lock. Each piece of owned content
 * carries a generation number, by which the listener learns what was served or lost.
 */
#include "platform/desktop/x11/X11Clipboard.h"

#include "platform/desktop/x11/X11ErrorTrap.h"
#include "platform/desktop/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include <future>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A requestor that stops fetching the pieces of a large transfer is given up after this long.
constexpr auto kTransferIdleLimit = 5s;
// Getting a timestamp for our ownership is one round trip through our own window.
constexpr auto kServerTimeLimit = 1s;
// What a command posted to the clipboard's thread may take besides its own round trips.
constexpr std::chrono::milliseconds kPostMargin{250};
// Pieces of a large transfer; well below the server's request limit.
constexpr std::size_t kTransferChunk = 256 * 1024;
// Our read requests rotate over a few properties, so a late answer to an abandoned request never lands
// in the property of a newer one.
constexpr int kReadProperties = 4;

// These ask the owner for an action or for facts about the selection rather than for content. A
// read leaves them out of the list it fetches; converting DELETE, for one, would ask the owner to
// delete its selection.
const char* const kPseudoTargets[] = {"TARGETS",          "MULTIPLE",        "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                                      "INSERT_SELECTION", "INSERT_PROPERTY", "LENGTH",    "_QT_SELECTION"};

// The plain-text targets, best first: read first and within the first deadline.
const char* const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};

// Xlib hands format-32 data as longs; we keep 32-bit values.
std::string packProperty(const unsigned char* data, unsigned long count, int format) {
    if (format == 32) {
        std::string packed(count * 4, '\0');
        const auto* longs = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            const auto value = static_cast<std::uint32_t>(longs[i]);
            std::memcpy(packed.data() + i * 4, &value, 4);
        }
        return packed;
    }
    return std::string(reinterpret_cast<const char*>(data), count * static_cast<unsigned long>(format / 8));
}

// The reverse of packProperty(), for handing format-32 data back to Xlib. `offset` and `bytes`
// must lie within `data`. Only whole values are taken: 10 bytes give 2 longs.
std::vector<long> unpack32(const std::string& data, std::size_t offset, std::size_t bytes) {
    std::vector<long> longs(bytes / 4);
    for (std::size_t i = 0; i < longs.size(); ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, data.data() + offset + i * 4, 4);
        longs[i] = static_cast<long>(value);
    }
    return longs;
}

// XChangeProperty counts in units of the format, not in bytes: 1000 bytes of format 16 are 500
// units. The format must be at least 8, or this divides by zero.
int unitsOf(const X11Clipboard::Item& item, std::size_t bytes) {
    return static_cast<int>(bytes / static_cast<std::size_t>(item.format / 8));
}

}  // namespace

// One large item on its way to one requestor, identified by the requestor's window and property
// together. It holds its own copy of the item and the generation it came from, so replacing the
// owned content leaves a running transfer intact.
struct X11Clipboard::Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    X11Clipboard::Item item;
    // Bytes already handed over. Once it equals the data size, the next piece is the empty one
    // that ends the transfer.
    std::size_t offset = 0;
    std::uint64_t generation = 0;
    Clock::time_point lastProgress;
};

struct X11Clipboard::State {
    Window window = 0;
    Atom clipboard = 0;
    Atom targets = 0;
    Atom timestamp = 0;
    Atom multiple = 0;
    Atom incr = 0;
    Atom atomPair = 0;
    Atom saveTargets = 0;
    Atom clipboardManager = 0;
    Atom timeProperty = 0;
    Atom readProperties[kReadProperties] = {};
    int nextReadProperty = 0;
    // Properties of large reads we gave up on: the owner keeps sending pieces, which we keep deleting
    // so that it finishes instead of waiting for us (and serves the next request).
    std::vector<Atom> drains;

    // Whether the server named our window the owner of CLIPBOARD when last asked, and no
    // SelectionClear has come since. Content is offered to others only while this is true.
    bool owned = false;
    std::uint64_t generation = 0;
    // Server time at which ownership was taken; requests with an earlier time are refused.
    // CurrentTime stands for no known time and turns that check off.
    Time ownTime = CurrentTime;
    X11Clipboard::Content content;
    std::vector<Transfer> transfers;

    Atom intern(Display* display, const std::string& name) const { return XInternAtom(display, name.c_str(), False); }
};

bool X11Clipboard::isPseudoTarget(const std::string& target) {
    return std::any_of(std::begin(kPseudoTargets), std::end(kPseudoTargets),
                       [&](const char* pseudo) { return target == pseudo; });
}

X11Clipboard::X11Clipboard(const char* displayName, Listener listener)
    : m_state(std::make_unique<State>()), m_listener(std::move(listener)) {
    m_display = XOpenDisplay(displayName);
    if (m_display == nullptr) {
        return;
    }
    X11Errors::adopt(m_display);
    State& s = *m_state;
    s.window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
    // Both the timestamp round trip and the incoming pieces of a large read are noticed through
    // property events on this window, so without this mask they would wait until their deadlines.
    XSelectInput(m_display, s.window, PropertyChangeMask);
    s.clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    s.targets = XInternAtom(m_display, "TARGETS", False);
    s.timestamp = XInternAtom(m_display, "TIMESTAMP", False);
    s.multiple = XInternAtom(m_display, "MULTIPLE", False);
    s.incr = XInternAtom(m_display, "INCR", False);
    s.atomPair = XInternAtom(m_display, "ATOM_PAIR", False);
    s.saveTargets = XInternAtom(m_display, "SAVE_TARGETS", False);
    s.clipboardManager = XInternAtom(m_display, "CLIPBOARD_MANAGER", False);
    s.timeProperty = XInternAtom(m_display, "_QUELVOX_TIME", False);
    for (int i = 0; i < kReadProperties; ++i) {
        s.readProperties[i] = XInternAtom(m_display, ("_QUELVOX_CLIP_" + std::to_string(i)).c_str(), False);
    }
    XFlush(m_display);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, so the thread finds the window, the atoms and the wake descriptor ready.
    m_thread = std::thread(&X11Clipboard::run, this);
}

X11Clipboard::~X11Clipboard() {
    if (m_display == nullptr) {
        return;
    }
    // The flag must be set before the wake-up, since the loop tests it only at the top of a pass.
    // The join comes before any display call here, because until then the thread is using the
    // connection.
    m_stopping = true;
    wake();
    m_thread.join();
    XDestroyWindow(m_display, m_state->window);
    XSync(m_display, False);
    X11Errors::release(m_display);
    XCloseDisplay(m_display);
    close(m_wakeFd);
}

// An eventfd adds up what is written to it, so several posts before the thread gets to look become
// a single wake-up, and one read clears them all.
void X11Clipboard::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void X11Clipboard::post(std::function<void()> command) {
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    wake();
}

// `done` runs on the clipboard's thread, where it holds up all event handling until it returns.
// Without a display it runs at once on the caller's thread with an empty result.
void X11Clipboard::read(const std::string& selection, ReadLimits limits, std::function<void(ReadResult)> done) {
    if (m_display == nullptr) {
        done({ReadStatus::empty, {}, 0});
        return;
    }
    post([this, selection, limits, done = std::move(done)] { done(readNow(selection, limits)); });
}

// Waits for the command for at most `limit`, then returns whether or not it ran; a late command
// still runs afterwards. The promise is shared so that it outlives this call in that case. Call it
// from another thread: the clipboard's own thread would be waiting for a command that only it can
// run.
void X11Clipboard::postAndWait(std::function<void()> command, std::chrono::milliseconds limit) {
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    post([command = std::move(command), finished] {
        command();
        finished->set_value();
    });
    done.wait_for(limit);
}

std::uint64_t X11Clipboard::own(Content content) {
    // The number is given out even without a display, so the caller gets a distinct generation for
    // every call.
    const std::uint64_t generation = m_nextGeneration++;
    if (m_display != nullptr) {
        // The paste keys follow at once on a connection of their own: the server must name us the owner,
        // with a time before theirs, or the program is refused or pastes what the clipboard held before.
        postAndWait(
            [this, content = std::move(content), generation]() mutable { ownNow(std::move(content), generation); },
            kServerTimeLimit + kPostMargin);
    }
    return generation;
}

void X11Clipboard::handOverToManager(std::chrono::milliseconds timeout) {
    if (m_display == nullptr) {
        return;
    }
    postAndWait([this, timeout] { handOverNow(timeout); }, timeout + kPostMargin);
}

void X11Clipboard::run() {
    const int xFd = ConnectionNumber(m_display);
    while (!m_stopping) {
        std::vector<std::function<void()>> commands;
        {
            // The queue is swapped out so that commands run without the lock held. A command may
            // therefore post another one, which is picked up in a later pass.
            std::lock_guard lock(m_mutex);
            commands.swap(m_commands);
        }
        for (auto& command : commands) {
            command();
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            dispatch(event);
        }
        // Only a large transfer in flight needs waking up by time: to give up on a requestor gone quiet.
        int timeout = -1;
        const auto now = Clock::now();
        auto& transfers = m_state->transfers;
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [&](const Transfer& t) { return now - t.lastProgress > kTransferIdleLimit; }),
                        transfers.end());
        if (!transfers.empty()) {
            // The wait is the whole limit, not what is left of it. A transfer already quiet for 2
            // s when poll() starts can thus last about 7 s, unless something else wakes the loop
            // earlier.
            timeout =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kTransferIdleLimit).count());
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            if (!m_commands.empty()) {
                continue;
            }
        }
        // Xlib may already have read events into its own queue, for instance during a round trip
        // made by a command. The socket then shows nothing to read and poll() would sleep on them.
        // XPending also flushes our buffered requests before the sleep.
        if (XPending(m_display) > 0) {
            continue;
        }
        poll(fds, 2, timeout);
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Resets the counter to zero; otherwise the descriptor would stay readable and poll()
            // would return at once in every pass.
            [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
        }
    }
}

// Takes the next event, or returns false once the deadline has passed with none queued. An event
// that is already queued is returned even after the deadline. Less than a whole millisecond left
// counts as nothing, and a poll() that ends early just leads to another look at the queue and the
// clock.
bool X11Clipboard::nextEvent(XEvent& event, Clock::time_point deadline) {
    const int xFd = ConnectionNumber(m_display);
    while (XPending(m_display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd fd{xFd, POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
    XNextEvent(m_display, &event);
    return true;
}

// Runs the event loop in miniature until `match` accepts an event. Rejected events go to
// dispatch(), which can change the owned content, `owned` and the transfers, so callers must not
// rely on those staying the same across a wait. An accepted event is not dispatched.
bool X11Clipboard::waitFor(const std::function<bool(XEvent&)>& match, Clock::time_point deadline) {
    XEvent event;
    while (nextEvent(event, deadline)) {
        if (match(event)) {
            return true;
        }
        dispatch(event);
    }
    return false;
}

unsigned long X11Clipboard::serverTime() {
    State& s = *m_state;
    unsigned char nothing = 0;
    // Appending zero bytes leaves the property's content alone but still makes the server send a
    // PropertyNotify, which carries its current time.
    XChangeProperty(m_display, s.window, s.timeProperty, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XFlush(m_display);
    Time time = CurrentTime;
    waitFor(
        [&](XEvent& event) {
            if (event.type == PropertyNotify && event.xproperty.window == s.window &&
                event.xproperty.atom == s.timeProperty) {
                time = event.xproperty.time;
                return true;
            }
            return false;
        },
        Clock::now() + kServerTimeLimit);
    // Still CurrentTime if the event did not come within the limit.
    return time;
}

void X11Clipboard::ownNow(Content content, std::uint64_t generation) {
    State& s = *m_state;
    X11ErrorTrap trap(m_display);
    s.content = std::move(content);
    s.generation = generation;
    s.ownTime = serverTime();
    XSetSelectionOwner(m_display, s.clipboard, s.window, s.ownTime);
    // The server ignores a claim whose time is older than the last change of owner, and it does so
    // without an error. Asking who owns the selection shows whether the claim held. It is also a
    // round trip, so the claim has been processed by the time own() is released.
    s.owned = XGetSelectionOwner(m_display, s.clipboard) == s.window;
    if (!s.owned && m_listener.lost) {
        m_listener.lost(generation);
    }
}

void X11Clipboard::dispatch(XEvent& event) {
    State& s = *m_state;
    switch (event.type) {
    case SelectionClear:
        // Checking `owned` makes sure `lost` is reported once per loss, and not again for a
        // selection that was already given up.
        if (event.xselectionclear.window == s.window && event.xselectionclear.selection == s.clipboard && s.owned) {
            s.owned = false;
            s.content.clear();
            s.transfers.clear();
            if (m_listener.lost) {
                m_listener.lost(s.generation);
            }
        }
        return;
    case PropertyNotify: {
        if (event.xproperty.window == s.window && event.xproperty.state == PropertyNewValue) {
            // A new value in a drained property is another piece of an abandoned read. Other new
            // values on our window need no action here, since waitFor() has already shown them to
            // whoever was waiting.
            const auto drain = std::find(s.drains.begin(), s.drains.end(), event.xproperty.atom);
            if (drain != s.drains.end()) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                // Read whole and deleted, as for a wanted piece: the deletion asks the owner for the next.
                XGetWindowProperty(m_display, s.window, *drain, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data);
                if (data != nullptr) {
                    XFree(data);
                }
                XFlush(m_display);
                if (type != None && count == 0) {
                    s.drains.erase(drain);  // the empty piece: the owner is done
                }
            }
            return;
        }
        if (event.xproperty.state != PropertyDelete) {
            return;
        }
        // On a requestor's window a deletion means that it has taken the previous piece and wants
        // the next one. A 600 KiB item goes out as 256, 256 and 88 KiB after the first three
        // deletions, the first being that of the size announcement, and the fourth brings the
        // empty piece.
        auto it = std::find_if(s.transfers.begin(), s.transfers.end(), [&](const Transfer& t) {
            return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
        });
        if (it == s.transfers.end()) {
            return;
        }
        X11ErrorTrap trap(m_display);
        Transfer& transfer = *it;
        const std::size_t left = transfer.item.data.size() - transfer.offset;
        const std::size_t bytes = std::min(left, kTransferChunk);
        if (transfer.item.format == 32) {
            std::vector<long> longs = unpack32(transfer.item.data, transfer.offset, bytes);
            XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.type, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(longs.data()), static_cast<int>(longs.size()));
        } else {
            XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.type, transfer.item.format,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(transfer.item.data.data() + transfer.offset),
                            unitsOf(transfer.item, bytes));
        }
        transfer.offset += bytes;
        transfer.lastProgress = Clock::now();
        if (bytes == 0) {
            // The empty piece ends the transfer: the requestor has everything.
            XSelectInput(m_display, transfer.requestor, NoEventMask);
            // Copied out first, because erasing the entry destroys what `transfer` refers to. The
            // generation is the transfer's own, which can be older than that of the content now
            // owned.
            const std::uint64_t generation = transfer.generation;
            const std::string target = transfer.item.target;
            s.transfers.erase(it);
            if (!trap.failed() && m_listener.served) {
                m_listener.served(generation, target);
            }
        }
        XFlush(m_display);
        return;
    }
    case SelectionRequest:
        break;
    default:
        return;
    }

    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = m_display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    // None tells the requestor that it was refused; it is replaced below only once something has
    // been served.
    reply.property = None;
    reply.time = request.time;
    // Old clients may leave the property out; by convention the target's name then serves as the
    // property.
    const Atom property = request.property == None ? request.target : request.property;

    X11ErrorTrap trap(m_display);
    // A request from before we became owner was meant for the previous one. With ownership taken
    // at 5000, a request stamped 4990 is refused and one stamped 5000 is served. CurrentTime on
    // either side says nothing about order and passes.
    const bool valid = s.owned && request.selection == s.clipboard &&
                       (request.time == CurrentTime || s.ownTime == CurrentTime || request.time >= s.ownTime);
    std::vector<std::string> servedTargets;
    bool transferStarted = false;

    // Serves one target into `into`; false when we have no such target.
    auto serve = [&](Atom target, Atom into, bool allowTransfer) -> bool {
        if (target == s.targets) {
            // Three targets are answered by this code itself; the rest of the list comes from the
            // content.
            std::vector<long> atoms{static_cast<long>(s.targets), static_cast<long>(s.timestamp),
                                    static_cast<long>(s.multiple)};
            for (const Item& item : s.content) {
                atoms.push_back(static_cast<long>(s.intern(m_display, item.target)));
            }
            XChangeProperty(m_display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
            return true;
        }
        if (target == s.timestamp) {
            long time = static_cast<long>(s.ownTime);
            XChangeProperty(m_display, request.requestor, into, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&time), 1);
            return true;
        }
        char* name = XGetAtomName(m_display, target);
        if (name == nullptr) {
            return false;
        }
        const std::string targetName(name);
        XFree(name);
        const auto found = std::find_if(s.content.begin(), s.content.end(),
                                        [&](const Item& item) { return item.target == targetName; });
        if (found == s.content.end()) {
            return false;
        }
        const Item& item = *found;
        // An item without a type is labelled with its target, so UTF8_STRING data with no type
        // goes out as UTF8_STRING.
        const Atom type = s.intern(m_display, item.type.empty() ? item.target : item.type);
        if (item.data.size() > kTransferChunk && allowTransfer) {
            // Too large for one property: announce the size and hand it over piece by piece.
            XSelectInput(m_display, request.requestor, PropertyChangeMask);
            long size = static_cast<long>(item.data.size());
            XChangeProperty(m_display, request.requestor, into, s.incr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&size), 1);
            s.transfers.push_back({request.requestor, into, type, item, 0, s.generation, Clock::now()});
            transferStarted = true;
            return true;
        }
        if (item.format == 32) {
            std::vector<long> longs = unpack32(item.data, 0, item.data.size());
            XChangeProperty(m_display, request.requestor, into, type, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(longs.data()), static_cast<int>(longs.size()));
        } else {
            XChangeProperty(m_display, request.requestor, into, type, item.format, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(item.data.data()), unitsOf(item, item.data.size()));
        }
        // Noted only for content written whole. A piecewise transfer is reported from the
        // PropertyNotify branch when it ends, and TARGETS or TIMESTAMP are not reported at all.
        servedTargets.push_back(targetName);
        return true;
    };

    if (valid) {
        if (request.target == s.multiple && request.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, request.requestor, property, 0, LONG_MAX / 4, False, s.atomPair, &type,
                                   &format, &count, &after, &data) == Success &&
                data != nullptr && format == 32) {
                auto* pairs = reinterpret_cast<long*>(data);
                // The list holds pairs of target and property. Those we cannot serve get None as
                // their property, and the list is written back so that the requestor can see which
                // ones failed. An odd atom at the end is skipped: with a count of 5, only the
                // pairs at 0 and 2 are handled.
                for (unsigned long i = 0; i + 1 < count; i += 2) {
                    if (!serve(static_cast<Atom>(pairs[i]), static_cast<Atom>(pairs[i + 1]), false)) {
                        pairs[i + 1] = None;
                    }
                }
                XChangeProperty(m_display, request.requestor, property, s.atomPair, 32, PropModeReplace, data,
                                static_cast<int>(count));
                reply.property = property;
            }
            if (data != nullptr) {
                XFree(data);
            }
        } else if (serve(request.target, property, true)) {
            reply.property = property;
        }
    }
    // Sent after the properties are written, since the requestor reads them as soon as this
    // arrives.
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
    if (trap.failed()) {
        return;  // the requestor went away in the middle
    }
    (void)transferStarted;
    if (m_listener.served) {
        for (const std::string& target : servedTargets) {
            m_listener.served(s.generation, target);
        }
    }
}

X11Clipboard::ReadResult X11Clipboard::readNow(const std::string& selectionName, const ReadLimits& limits) {
    State& s = *m_state;
    const Atom selection = s.intern(m_display, selectionName);
    if (selection == s.clipboard && s.owned) {
        // Our own content: asking the server would only route the request back to this thread.
        Content content = s.content;
        if (limits.textOnly) {
            content.erase(std::remove_if(content.begin(), content.end(),
                                         [](const Item& item) {
                                             return std::none_of(std::begin(kTextTargets), std::end(kTextTargets),
                                                                 [&](const char* t) { return item.target == t; });
                                         }),
                          content.end());
        }
        return {ReadStatus::ok, std::move(content), s.generation};
    }
    X11ErrorTrap trap(m_display);
    if (XGetSelectionOwner(m_display, selection) == None) {
        return {ReadStatus::empty, {}, 0};
    }
    const auto start = Clock::now();
    // The first deadline covers waiting for old drains, the target list and the preferred text
    // together, not each of them separately.
    const auto textDeadline = start + limits.textDeadline;
    // An owner still sending pieces of an abandoned read may ignore new requests until it is done (xclip
    // does): let it finish first, within this read's time.
    if (!s.drains.empty()) {
        waitFor(
            [&](XEvent& event) {
                dispatch(event);
                return s.drains.empty();
            },
            textDeadline);
    }
    // The total is at least as long as the text deadline: with 500 ms for text and 300 ms in
    // total, both end at 500 ms.
    const auto totalDeadline = start + std::max(limits.totalDeadline, limits.textDeadline);
    std::size_t total = 0;
    ReadResult result;
    result.status = ReadStatus::ok;

    enum class Got { item, refused, timedOut, tooLarge };
    // One conversion, INCR included; the item in `out`.
    auto convert = [&](Atom target, Clock::time_point deadline, Item& out) -> Got {
        Atom property = s.readProperties[s.nextReadProperty];
        for (int tries = 0; tries < kReadProperties; ++tries) {
            property = s.readProperties[s.nextReadProperty];
            s.nextReadProperty = (s.nextReadProperty + 1) % kReadProperties;
            if (std::find(s.drains.begin(), s.drains.end(), property) == s.drains.end()) {
                break;
            }
        }
        // Clears anything left from an earlier use, so that old data cannot pass for this answer.
        XDeleteProperty(m_display, s.window, property);
        XConvertSelection(m_display, selection, target, property, s.window, CurrentTime);
        XFlush(m_display);
        Atom answered = None;
        const bool replied = waitFor(
            [&](XEvent& event) {
                if (event.type == SelectionNotify && event.xselection.requestor == s.window &&
                    event.xselection.selection == selection && event.xselection.target == target &&
                    (event.xselection.property == property || event.xselection.property == None)) {
                    answered = event.xselection.property;
                    return true;
                }
                return false;
            },
            deadline);
        if (!replied) {
            return Got::timedOut;
        }
        if (answered == None) {
            return Got::refused;
        }
        // Takes the whole property and deletes it in one request. For a large transfer that
        // deletion is also the signal to the owner: of the announcement to begin, of a piece to
        // send the next.
        auto readProperty = [&](Atom& type, int& format, std::string& bytes) -> bool {
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, s.window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                                   &format, &count, &after, &data) != Success) {
                return false;
            }
            bytes = data != nullptr && format != 0 ? packProperty(data, count, format) : std::string();
            if (data != nullptr) {
                XFree(data);
            }
            return true;
        };
        Atom type = None;
        int format = 0;
        std::string bytes;
        if (!readProperty(type, format, bytes) || type == None) {
            return Got::refused;
        }
        if (type == s.incr) {
            // The owner sends pieces, each after we deleted the previous one; an empty piece ends it.
            std::string whole;
            Atom pieceType = None;
            int pieceFormat = 8;
            while (true) {
                // The owner writes the announcement before it sends its reply, so that property
                // event was consumed during the wait above and is not mistaken for the first
                // piece.
                const bool arrived = waitFor(
                    [&](XEvent& event) {
                        return event.type == PropertyNotify && event.xproperty.window == s.window &&
                               event.xproperty.atom == property && event.xproperty.state == PropertyNewValue;
                    },
                    deadline);
                if (!arrived) {
                    s.drains.push_back(property);
                    return Got::timedOut;
                }
                std::string piece;
                if (!readProperty(pieceType, pieceFormat, piece)) {
                    return Got::refused;
                }
                if (piece.empty()) {
                    break;
                }
                whole += piece;
                // `total` counts the items already taken in this read. With a limit of 1000 bytes
                // and 700 taken, an item may grow to 300 bytes; at 301 the read stops.
                if (total + whole.size() > limits.maxBytes) {
                    s.drains.push_back(property);  // the rest is not wanted, but the owner must finish
                    return Got::tooLarge;
                }
            }
            type = pieceType;
            format = pieceFormat;
            bytes = std::move(whole);
        }
        // No drain is needed for data that came in one property, as reading it has already deleted
        // it.
        if (total + bytes.size() > limits.maxBytes) {
            return Got::tooLarge;
        }
        char* typeName = XGetAtomName(m_display, type);
        char* targetName = XGetAtomName(m_display, target);
        out = {targetName != nullptr ? targetName : "", typeName != nullptr ? typeName : "", format, std::move(bytes)};
        if (typeName != nullptr) {
            XFree(typeName);
        }
        if (targetName != nullptr) {
            XFree(targetName);
        }
        // The target list goes through here too, so it uses up part of the byte limit: ten atoms
        // count as 40 bytes.
        total += out.data.size();
        return Got::item;
    };

    // Ends the whole read, but keeps the items collected so far. If the text arrived and an image
    // then ran out of time, the result says timedOut and still contains the text.
    auto fail = [&](Got got) {
        result.status = got == Got::tooLarge ? ReadStatus::tooLarge : ReadStatus::timedOut;
        return result;
    };

    // The list of targets; an owner without one is asked for text directly.
    std::vector<std::string> names;
    Item list;
    const Got listed = convert(s.targets, textDeadline, list);
    if (listed == Got::timedOut || listed == Got::tooLarge) {
        return fail(listed);
    }
    if (listed == Got::item && list.format == 32) {
        const std::size_t count = list.data.size() / 4;
        std::vector<Atom> atoms(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t value = 0;
            std::memcpy(&value, list.data.data() + i * 4, 4);
            atoms[i] = value;
        }
        for (Atom atom : atoms) {
            if (atom == None) {
                continue;
            }
            if (char* name = XGetAtomName(m_display, atom)) {
                std::string target(name);
                XFree(name);
                // Duplicates are dropped so that no target is fetched twice.
                if (!isPseudoTarget(target) && std::find(names.begin(), names.end(), target) == names.end()) {
                    names.push_back(std::move(target));
                }
            }
        }
    } else {
        names.assign(std::begin(kTextTargets), std::end(kTextTargets));
    }

    // Text first, within the first deadline.
    std::vector<std::string> order;
    // Only the best text target on offer is moved to the front. From image/png, STRING and
    // UTF8_STRING the order becomes UTF8_STRING, image/png, STRING. With `textOnly` nothing else
    // is added, so an owner without text leaves the order empty and the read ends as empty.
    for (const char* text : kTextTargets) {
        if (std::find(names.begin(), names.end(), text) != names.end()) {
            order.emplace_back(text);
            break;
        }
    }
    const bool hasText = !order.empty();
    if (!limits.textOnly) {
        for (const std::string& name : names) {
            if (!hasText || name != order.front()) {
                order.push_back(name);
            }
        }
    }
    bool anything = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Item item;
        const Got got =
            convert(s.intern(m_display, order[i]), (hasText && i == 0) ? textDeadline : totalDeadline, item);
        if (got == Got::timedOut || got == Got::tooLarge) {
            return fail(got);
        }
        // A refused target is skipped and the others are still tried; the read counts as empty
        // only if none of them gave an item.
        if (got == Got::item) {
            result.content.push_back(std::move(item));
            anything = true;
        }
    }
    if (!anything) {
        result.status = ReadStatus::empty;
    }
    return result;
}

// Does nothing unless we own the clipboard and a clipboard manager is running. It runs on the
// clipboard's thread, so the manager's requests are served from inside the wait below.
void X11Clipboard::handOverNow(std::chrono::milliseconds timeout) {
    State& s = *m_state;
    X11ErrorTrap trap(m_display);
    if (!s.owned || XGetSelectionOwner(m_display, s.clipboardManager) == None) {
        return;
    }
    const Atom property = s.readProperties[0];
    XConvertSelection(m_display, s.clipboardManager, s.saveTargets, property, s.window, CurrentTime);
    XFlush(m_display);
    // The manager now asks us for every target; dispatch() serves them until it reports that it is done.
    waitFor(
        [&](XEvent& event) {
            // A refusal ends the wait just as success does, because the property in the answer is
            // not looked at. If no answer comes, the timeout ends it.
            return event.type == SelectionNotify && event.xselection.selection == s.clipboardManager;
        },
        Clock::now() + timeout);
}
