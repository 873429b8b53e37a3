/*
 * Runs a small Wayland server on its own thread and checks which keysyms
 * WaylandKeymap::keysymsOnEveryLayout() finds in the keymap it hands out. The server compiles the
 * layouts of a case to keymap text, listens on a socket in a temporary folder and offers one seat.
 * A client that binds the seat and asks for its keyboard gets the text through a memory file. A
 * second test expects no value when nothing listens or the seat has no keyboard.
 */
#include "platform/desktop/wayland/WaylandKeymap.h"

#include <QTemporaryDir>

#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

// The keysyms a desktop types whatever layout the user switched to, read from the keymap its compositor
// hands every program. GNOME's and KDE's compositors do not run here: a small compositor of the test's
// own offers a seat whose keyboard has the layouts of each case, compiled by xkbcommon as a desktop does.

namespace {

// A compositor with nothing but a seat: its keyboard (when it has one) hands out `layouts`.
class SeatCompositor {
public:
    SeatCompositor(const std::string& path, const char* layouts, bool keyboard)
        : m_display(wl_display_create()), m_keyboard(keyboard) {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // The layouts are a comma-separated list: "us,ru" compiles to one keymap with two layouts.
        const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
        if (xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            // The string belongs to the caller, hence the free() below.
            char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
            m_keymap = text;
            std::free(text);
            xkb_keymap_unref(keymap);
        }
        xkb_context_unref(context);

        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // Each step runs only if the one before it worked, and a keymap that did not compile
        // leaves m_keymap empty and stops the chain. Once added, the listening socket belongs to
        // the display, which closes it.
        m_ready = !m_keymap.empty() &&
                  ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  ::listen(listening, 4) == 0 && wl_display_add_socket_fd(m_display, listening) == 0;
        wl_global_create(m_display, &wl_seat_interface, 1, this, &SeatCompositor::bindSeat);
        // The socket and the seat are set up before this point, because from here on the display
        // is served by the loop's thread.
        m_thread = std::thread([this] { wl_display_run(m_display); });
    }

    ~SeatCompositor() {
        wl_display_terminate(m_display);
        // The loop must have ended before the clients and the display it works on are destroyed.
        m_thread.join();
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
    }

    bool isReady() const { return m_ready; }

private:
    static void bindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        auto* self = static_cast<SeatCompositor*>(data);
        wl_resource* seat = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
        // The null entries are get_pointer, get_touch and release. The seat announces neither
        // pointer nor touch, and release does not exist in version 1, the one offered.
        static const struct wl_seat_interface kSeat{nullptr, &SeatCompositor::getKeyboard, nullptr, nullptr};
        wl_resource_set_implementation(seat, &kSeat, self, nullptr);
        wl_seat_send_capabilities(seat, self->m_keyboard ? WL_SEAT_CAPABILITY_KEYBOARD : 0);
    }

    static void getKeyboard(wl_client* client, wl_resource* seat, std::uint32_t id) {
        auto* self = static_cast<SeatCompositor*>(wl_resource_get_user_data(seat));
        wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, 1, id);
        wl_resource_set_implementation(keyboard, nullptr, nullptr, nullptr);
        const int fd = ::memfd_create("keymap", MFD_CLOEXEC);
        // Counts the terminating null, which belongs to the keymap text a client maps.
        const std::size_t size = self->m_keymap.size() + 1;
        // The event goes out only if the whole text was written. Sending duplicates the
        // descriptor, so this one can be closed right after.
        if (::write(fd, self->m_keymap.c_str(), size) == static_cast<ssize_t>(size)) {
            wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
        }
        ::close(fd);
    }

    wl_display* m_display;
    // Whether the seat announces a keyboard; the keymap is compiled either way.
    bool m_keyboard;
    std::string m_keymap;
    bool m_ready = false;
    std::thread m_thread;
};

// Keysyms of Latin-1 characters equal their code points, as 0xe9 for é. Cyrillic letters have a
// range of their own.
constexpr std::uint32_t kA = 0x61;
constexpr std::uint32_t kCapitalA = 0x41;
constexpr std::uint32_t kTilde = 0x7e;
constexpr std::uint32_t kOne = 0x31;
constexpr std::uint32_t kEAcute = 0xe9;
constexpr std::uint32_t kUDiaeresis = 0xfc;
constexpr std::uint32_t kCyrillicA = 0x6c1;  // Cyrillic_a

TEST(WaylandKeymapTest, OnlyWhatEveryLayoutTypesAtAnyLevel) {
    struct Case {
        const char* layouts;
        std::vector<std::uint32_t> typed;
        std::vector<std::uint32_t> missing;
    };
    // A keysym counts at any level, so the French 1, which needs Shift, is typed. With several
    // layouts it must be in each: "us,ru" keeps 1, but loses a, absent from ru, and the Cyrillic
    // letter, absent from us.
    const Case cases[] = {
        {"us", {kA, kCapitalA, kTilde, kOne}, {kEAcute, kUDiaeresis, kCyrillicA}},
        {"de", {kA, kCapitalA, kUDiaeresis, kTilde}, {kEAcute, kCyrillicA}},
        {"fr", {kA, kEAcute, kOne, kTilde}, {kUDiaeresis}},
        // Latin letters are missing from the Russian layout: whichever of the two is in use, they may not type.
        {"us,ru", {kOne}, {kA, kCapitalA, kCyrillicA}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layouts);
        // A new name for each case, because the socket file of the last compositor stays in the
        // folder and would make bind() fail.
        const std::string path = dir.filePath(QStringLiteral("wayland-%1").arg(++n)).toStdString();
        SeatCompositor compositor(path, c.layouts, true);
        ASSERT_TRUE(compositor.isReady());
        const std::optional<std::set<std::uint32_t>> keysyms = WaylandKeymap::keysymsOnEveryLayout(path.c_str());
        ASSERT_TRUE(keysyms.has_value());
        for (const std::uint32_t keysym : c.typed) {
            EXPECT_TRUE(keysyms->contains(keysym)) << std::hex << keysym;
        }
        for (const std::uint32_t keysym : c.missing) {
            EXPECT_FALSE(keysyms->contains(keysym)) << std::hex << keysym;
        }
    }
}

TEST(WaylandKeymapTest, NothingWithoutACompositorOrAKeyboard) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("wayland-0")).toStdString();
    // Nothing listens on the path yet; the compositor below then takes the same one.
    EXPECT_FALSE(WaylandKeymap::keysymsOnEveryLayout(path.c_str()).has_value());
    // This time the connection works, but the seat has no keyboard to ask for a keymap.
    SeatCompositor compositor(path, "us", false);
    ASSERT_TRUE(compositor.isReady());
    EXPECT_FALSE(WaylandKeymap::keysymsOnEveryLayout(path.c_str()).has_value());
}

}  // namespace
