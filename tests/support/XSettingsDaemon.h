#pragma once

// A desktop's XSETTINGS as a test plays them: the property's bytes as a settings daemon writes them, and
// the daemon itself on an X display.

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// An _XSETTINGS_SETTINGS property as a daemon writes it, in the byte order it chooses.
class SettingsProperty {
public:
    explicit SettingsProperty(bool bigEndian) : m_bigEndian(bigEndian) {}

    SettingsProperty& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        number(static_cast<std::uint32_t>(value), 4);
        return *this;
    }
    SettingsProperty& string(const std::string& name, const std::string& value) {
        head(1, name);
        number(static_cast<std::uint32_t>(value.size()), 4);
        padded(value);
        return *this;
    }
    SettingsProperty& color(const std::string& name) {
        head(2, name);
        m_settings.append(8, '\x7f');
        return *this;
    }
    // With `claimed` settings said in the header, where not the ones added.
    std::string bytes(std::optional<std::uint32_t> claimed = std::nullopt) const {
        SettingsProperty header(m_bigEndian);
        header.m_settings.push_back(m_bigEndian ? '\1' : '\0');
        header.m_settings.append(3, '\0');
        header.number(7, 4);  // serial
        header.number(claimed.value_or(m_count), 4);
        return header.m_settings + m_settings;
    }

private:
    void head(char type, const std::string& name) {
        ++m_count;
        m_settings.push_back(type);
        m_settings.push_back('\0');
        number(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        number(3, 4);  // last change
    }
    void padded(const std::string& text) {
        m_settings += text;
        m_settings.append((4 - text.size() % 4) % 4, '\0');
    }
    void number(std::uint32_t value, int length) {
        for (int i = 0; i < length; ++i) {
            const int shift = 8 * (m_bigEndian ? length - 1 - i : i);
            m_settings.push_back(static_cast<char>((value >> shift) & 0xffU));
        }
    }

    bool m_bigEndian;
    std::string m_settings;
    std::uint32_t m_count = 0;
};

// The test as a desktop's settings daemon on `display`: it owns _XSETTINGS_S0 with a window that carries
// the settings, until it goes (the server then drops both).
class SettingsDaemon {
public:
    explicit SettingsDaemon(const QByteArray& display) : m_connection(xcb_connect(display.constData(), nullptr)) {}
    ~SettingsDaemon() { xcb_disconnect(m_connection); }
    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }
    SettingsDaemon(const SettingsDaemon&) = delete;
    SettingsDaemon& operator=(const SettingsDaemon&) = delete;

    // Takes the selection with a new window carrying `property`, and announces itself as a manager does.
    void publish(const std::string& property) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        change(property);
        const xcb_atom_t selection = atom("_XSETTINGS_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = screen->root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announce));
        sync();
    }
    // Changes the settings on the window that carries them, as a daemon does when the user changes one.
    void change(const std::string& property) {
        const xcb_atom_t settings = atom("_XSETTINGS_SETTINGS");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, settings, settings, 8,
                            static_cast<std::uint32_t>(property.size()), property.data());
        sync();
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    // A round trip: everything sent before has reached the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};
