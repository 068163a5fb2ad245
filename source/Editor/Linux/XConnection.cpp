#include "Editor/Linux/XConnection.h"

#include <cairo-xcb.h>
#include <xcb/randr.h>

#include <cstdlib>
#include <cstring>

namespace tarrabel {
namespace {

template <typename Reply>
struct ReplyPtr {
    Reply* reply;
    ~ReplyPtr() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

std::unique_ptr<XConnection> XConnection::open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (connection == nullptr) return nullptr;
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XConnection>(new XConnection(connection, it.data));
}

XConnection::~XConnection() {
    if (cairoDevice != nullptr) {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
    }
    xcb_disconnect(connection);
}

void XConnection::noteSurface(cairo_surface_t* surface) {
    if (cairoDevice != nullptr || surface == nullptr) return;
    cairo_device_t* device = cairo_surface_get_device(surface);
    if (device != nullptr) cairoDevice = cairo_device_reference(device);
}

xcb_atom_t XConnection::atom(const char* name) {
    auto found = atoms.find(name);
    if (found != atoms.end()) return found->second;
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    ReplyPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookie, nullptr)};
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    if (value != XCB_ATOM_NONE) atoms.emplace(name, value);
    return value;
}

xcb_visualtype_t* XConnection::visual(xcb_visualid_t id) const {
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(defaultScreen);
         depth.rem > 0; xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depth.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id) return v.data;
        }
    }
    return nullptr;
}

bool XConnection::keyIs(xcb_keycode_t code, std::uint32_t symbol) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!keysLoaded) {
        keysLoaded = true;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_cookie_t cookie =
            xcb_get_keyboard_mapping(connection, setup->min_keycode, count);
        ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply{
            xcb_get_keyboard_mapping_reply(connection, cookie, nullptr)};
        if (reply) {
            keysymsPerCode = reply->keysyms_per_keycode;
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.reply);
            const int length = xcb_get_keyboard_mapping_keysyms_length(reply.reply);
            keySymbols.assign(symbols, symbols + length);
        }
    }
    if (keysymsPerCode <= 0 || code < setup->min_keycode) return false;
    const std::size_t first = static_cast<std::size_t>(code - setup->min_keycode) *
                              static_cast<std::size_t>(keysymsPerCode);
    for (std::size_t i = first;
         i < first + static_cast<std::size_t>(keysymsPerCode) && i < keySymbols.size(); ++i) {
        if (keySymbols[i] == symbol) return true;
    }
    return false;
}

ScreenArea XConnection::workAreaAt(int rootX, int rootY) {
    const xcb_window_t root = defaultScreen->root;
    const ScreenArea screenArea{0, 0, defaultScreen->width_in_pixels,
                                defaultScreen->height_in_pixels};
    std::vector<ScreenArea> monitors;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr != nullptr && randr->present != 0) {
        ReplyPtr<xcb_randr_query_version_reply_t> version{xcb_randr_query_version_reply(
            connection, xcb_randr_query_version(connection, 1, 5), nullptr)};
        // Monitors came with version 1.5.
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            ReplyPtr<xcb_randr_get_monitors_reply_t> reply{xcb_randr_get_monitors_reply(
                connection, xcb_randr_get_monitors(connection, root, 1), nullptr)};
            if (reply) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.reply); it.rem > 0;
                     xcb_randr_monitor_info_next(&it)) {
                    monitors.push_back({it.data->x, it.data->y, it.data->width, it.data->height});
                }
            }
        }
    }
    // _NET_WORKAREA: one rectangle per desktop; the current desktop's.
    std::uint32_t desktop = 0;
    ReplyPtr<xcb_get_property_reply_t> current{
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom("_NET_CURRENT_DESKTOP"),
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr)};
    if (current && xcb_get_property_value_length(current.reply) >= 4) {
        std::memcpy(&desktop, xcb_get_property_value(current.reply), 4);
    }
    ReplyPtr<xcb_get_property_reply_t> areas{
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom("_NET_WORKAREA"),
                                                XCB_ATOM_CARDINAL, desktop * 4, 4),
                               nullptr)};
    ScreenArea workArea;
    bool haveWorkArea = false;
    if (areas && areas->format == 32 && xcb_get_property_value_length(areas.reply) >= 16) {
        std::uint32_t values[4];
        std::memcpy(values, xcb_get_property_value(areas.reply), sizeof values);
        workArea = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                    static_cast<int>(values[2]), static_cast<int>(values[3])};
        haveWorkArea = true;
    }
    return menuArea(monitors, haveWorkArea ? &workArea : nullptr, screenArea, rootX, rootY);
}

void XConnection::setText(xcb_window_t window, const char* property, const std::string& text,
                          bool utf8) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property),
                        utf8 ? atom("UTF8_STRING") : xcb_atom_t{XCB_ATOM_STRING}, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

xcb_window_t XConnection::topLevelOf(xcb_window_t window) {
    xcb_window_t current = window;
    for (int depth = 0; depth < 64; ++depth) {
        ReplyPtr<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr)};
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root) {
            return current;
        }
        current = tree->parent;
    }
    return current;
}

}  // namespace tarrabel
