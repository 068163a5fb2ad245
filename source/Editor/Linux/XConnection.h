// One X server connection of an attached editor and what its windows share on it: the
// screen, interned atoms, visuals and the key codes of the few keys the editor reads.
// Destroying it releases cairo's per-connection state before the connection is closed.
// User-interface thread.
#pragma once

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Editor/MenuLayout.h"

namespace tarrabel {

// X key symbols the editor's windows react to.
inline constexpr std::uint32_t keyEscape = 0xFF1B;
inline constexpr std::uint32_t keyReturn = 0xFF0D;
inline constexpr std::uint32_t keyKeypadEnter = 0xFF8D;
inline constexpr std::uint32_t keyHome = 0xFF50;
inline constexpr std::uint32_t keyLeft = 0xFF51;
inline constexpr std::uint32_t keyUp = 0xFF52;
inline constexpr std::uint32_t keyRight = 0xFF53;
inline constexpr std::uint32_t keyDown = 0xFF54;
inline constexpr std::uint32_t keyPageUp = 0xFF55;
inline constexpr std::uint32_t keyPageDown = 0xFF56;
inline constexpr std::uint32_t keyEnd = 0xFF57;
inline constexpr std::uint32_t keyKeypadHome = 0xFF95;
inline constexpr std::uint32_t keyKeypadLeft = 0xFF96;
inline constexpr std::uint32_t keyKeypadUp = 0xFF97;
inline constexpr std::uint32_t keyKeypadRight = 0xFF98;
inline constexpr std::uint32_t keyKeypadDown = 0xFF99;
inline constexpr std::uint32_t keyKeypadPageUp = 0xFF9A;
inline constexpr std::uint32_t keyKeypadPageDown = 0xFF9B;
inline constexpr std::uint32_t keyKeypadEnd = 0xFF9C;

class XConnection {
public:
    // The display named by DISPLAY; null when it cannot be opened.
    static std::unique_ptr<XConnection> open();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection; }
    const xcb_screen_t& screen() const { return *defaultScreen; }
    // True once the connection has failed (the server went away or refused a request).
    bool broken() const { return xcb_connection_has_error(connection) != 0; }

    xcb_atom_t atom(const char* name);
    // The visual type of `id` on this screen, or null.
    xcb_visualtype_t* visual(xcb_visualid_t id) const;
    // Whether `code` produces the key symbol `symbol` (in any shift level).
    bool keyIs(xcb_keycode_t code, std::uint32_t symbol);

    // Sets a string property (type UTF8_STRING or STRING).
    void setText(xcb_window_t window, const char* property, const std::string& text,
                 bool utf8 = true);
    // Where pop-ups may go around a root point: the work area (the desktop's, without its
    // panels) within the monitor that holds the point; the whole screen when the server
    // tells neither.
    ScreenArea workAreaAt(int rootX, int rootY);
    // The top-level window (a child of the root) that holds `window`; itself when it is one.
    xcb_window_t topLevelOf(xcb_window_t window);

    // cairo keeps state per connection: each surface made on this connection is noted, so
    // that the state goes before the connection does.
    void noteSurface(cairo_surface_t* surface);

private:
    XConnection(xcb_connection_t* connection, const xcb_screen_t* screen)
        : connection(connection), defaultScreen(screen) {}

    xcb_connection_t* connection;
    const xcb_screen_t* defaultScreen;
    std::map<std::string, xcb_atom_t> atoms;
    cairo_device_t* cairoDevice = nullptr;
    std::vector<std::uint32_t> keySymbols;  // keysymsPerCode per key code from minKeyCode
    int keysymsPerCode = 0;
    bool keysLoaded = false;
};

}  // namespace tarrabel
