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

}  // namespace

std::optional<std::int32_t> integer(std::string_view property, std::string_view name) {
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
        switch (type) {
        case Type::integer: {
            const auto value = static_cast<std::int32_t>(reader.card32());
            if (reader.ok() && settingName == name) {
                return value;
            }
            break;
        }
        case Type::string:
            reader.text(reader.card32());
            break;
        case Type::color:
            reader.skip(8);
            break;
        default:
            return std::nullopt;  // a type this format does not know: nothing after it can be read
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> integerOnDisplay(const char* display, std::string_view name) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    const xcb_atom_t selection = atom(connection, "_XSETTINGS_S" + std::to_string(screenNumber));
    const xcb_atom_t settings = atom(connection, "_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const Reply<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!manager || manager->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, manager->owner, settings, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords),
        nullptr));
    if (!reply || reply->format != 8) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return integer(std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())), length), name);
}

}  // namespace XSettings
