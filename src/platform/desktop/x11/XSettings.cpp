#include "platform/desktop/x11/XSettings.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace XSettings {

namespace {

enum class Type : std::uint8_t { integer = 0, string = 1, color = 2 };
constexpr std::size_t kHeaderBytes = 12;  // byte order, 3 unused, serial, number of settings
// A daemon's whole set is a few kilobytes; a property past this is not one.
constexpr std::uint32_t kMaxPropertyWords = 256 * 1024;

// Reads the property's fields in the byte order its writer declared, failing once past its end.
class Reader {
public:
    Reader(std::string_view bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    bool ok() const { return m_ok; }
    std::uint8_t byte() { return take(1) ? static_cast<std::uint8_t>(m_bytes[m_at - 1]) : 0; }
    std::uint16_t card16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t card32() { return static_cast<std::uint32_t>(number(4)); }
    std::string_view text(std::size_t length) {
        if (!take(length)) {
            return {};
        }
        const std::string_view taken = m_bytes.substr(m_at - length, length);
        skip((4 - length % 4) % 4);  // padded to whole words
        return taken;
    }
    void skip(std::size_t length) { take(length); }

private:
    bool take(std::size_t length) {
        if (!m_ok || m_bytes.size() - m_at < length) {
            m_ok = false;
            return false;
        }
        m_at += length;
        return true;
    }
    std::uint64_t number(std::size_t length) {
        if (!take(length)) {
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t index = m_bigEndian ? i : length - 1 - i;
            value = (value << 8) | static_cast<std::uint8_t>(m_bytes[m_at - length + index]);
        }
        return value;
    }

    std::string_view m_bytes;
    bool m_bigEndian;
    std::size_t m_at = 0;
    bool m_ok = true;
};

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Walks the settings in the property's bytes and gives the first one called `name`: its type and where its
// value starts; nothing when it is absent or the bytes are malformed before it.
struct Found {
    Type type;
    std::int32_t integer = 0;
    std::string_view text = {};
};

std::optional<Found> find(std::string_view property, std::string_view name) {
    if (property.size() < kHeaderBytes) {
        return std::nullopt;
    }
    // The first byte says how the writer's numbers are laid out: 0 least significant byte first.
    Reader reader(property, property[0] != 0);
    reader.skip(4);
    reader.card32();  // serial
    const std::uint32_t count = reader.card32();
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        const auto type = static_cast<Type>(reader.byte());
        reader.skip(1);
        const std::string_view settingName = reader.text(reader.card16());
        reader.card32();  // serial of its last change
        Found found{type};
        switch (type) {
        case Type::integer:
            found.integer = static_cast<std::int32_t>(reader.card32());
            break;
        case Type::string:
            found.text = reader.text(reader.card32());
            break;
        case Type::color:
            reader.skip(8);
            break;
        default:
            return std::nullopt;  // a type this format does not know: nothing after it can be read
        }
        if (reader.ok() && settingName == name) {
            return found;
        }
    }
    return std::nullopt;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

std::optional<std::string> settingsOf(xcb_connection_t* connection, xcb_window_t owner, xcb_atom_t settings) {
    if (owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner, settings, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords),
        nullptr));
    if (!reply || reply->format != 8) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

}  // namespace

std::optional<std::int32_t> integer(std::string_view property, std::string_view name) {
    const std::optional<Found> found = find(property, name);
    if (!found || found->type != Type::integer) {
        return std::nullopt;
    }
    return found->integer;
}

std::optional<std::string> string(std::string_view property, std::string_view name) {
    const std::optional<Found> found = find(property, name);
    if (!found || found->type != Type::string) {
        return std::nullopt;
    }
    return std::string(found->text);
}

struct Watch::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t settings = XCB_ATOM_NONE;
    xcb_atom_t manager = XCB_ATOM_NONE;
    // The daemon's window whose changes we receive.
    xcb_window_t owner = XCB_WINDOW_NONE;

    ~State() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    // Follows the present owner of the selection: its property changes and its end.
    void followOwner() {
        const xcb_window_t current = selectionOwner(connection, selection);
        if (current == owner) {
            return;
        }
        owner = current;
        if (owner != XCB_WINDOW_NONE) {
            // A daemon gone meanwhile makes this fail with an error event, which settingsChanged() skips.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection);
        }
    }
};

Watch::Watch(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Watch::~Watch() = default;

std::unique_ptr<Watch> Watch::open(const char* display) {
    auto state = std::make_unique<State>();
    int screenNumber = 0;
    state->connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(state->connection) != 0) {
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(state->connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return nullptr;
    }
    state->root = screens.data->root;
    state->selection = atom(state->connection, "_XSETTINGS_S" + std::to_string(screenNumber));
    state->settings = atom(state->connection, "_XSETTINGS_SETTINGS");
    state->manager = atom(state->connection, "MANAGER");
    if (state->selection == XCB_ATOM_NONE || state->settings == XCB_ATOM_NONE || state->manager == XCB_ATOM_NONE) {
        return nullptr;
    }
    // A daemon that takes the selection announces itself to the root window's structure listeners.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(state->connection, state->root, XCB_CW_EVENT_MASK, &mask);
    state->followOwner();
    return std::unique_ptr<Watch>(new Watch(std::move(state)));
}

int Watch::fileDescriptor() const {
    return xcb_get_file_descriptor(m_state->connection);
}

std::optional<std::string> Watch::property() {
    m_state->followOwner();
    return settingsOf(m_state->connection, m_state->owner, m_state->settings);
}

bool Watch::settingsChanged() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_state->connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed = changed || (notify->window == m_state->owner && notify->atom == m_state->settings);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (notify->window == m_state->owner) {
                m_state->owner = XCB_WINDOW_NONE;
                changed = true;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            changed = changed || (message->type == m_state->manager && message->format == 32 &&
                                  message->data.data32[1] == m_state->selection);
            break;
        }
        default:
            break;  // errors about a daemon gone meanwhile, the root's other structure events
        }
    }
    return changed;
}

std::optional<std::int32_t> integerOnDisplay(const char* display, std::string_view name) {
    // A watch read once: the same connection, selection and property as one that stays.
    const std::unique_ptr<Watch> watch = Watch::open(display);
    if (!watch) {
        return std::nullopt;
    }
    const std::optional<std::string> property = watch->property();
    return property ? integer(*property, name) : std::nullopt;
}

}  // namespace XSettings
