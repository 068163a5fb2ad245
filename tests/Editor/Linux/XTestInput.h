// Real X input for the editor tests: pointer moves, buttons, the wheel and keys sent
// through the XTEST extension on the host's connection, each followed by a turn of the
// host's run loop so that the editor has handled it. Also small X queries the tests use.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostViewX11.h"

namespace tarrabel::test {

class XTestInput {
public:
    explicit XTestInput(HostViewX11& host) : host(host), x(host.connection()) {}

    // Client points of the host window.
    void move(int clientX, int clientY, int settleMs = 30);
    void press(int button = 1, int settleMs = 30);
    void release(int button = 1, int settleMs = 30);
    void click(int clientX, int clientY, int settleMs = 30);
    void doubleClick(int clientX, int clientY);
    // Press at `from`, move in steps to `to`, release there; Shift held throughout if asked.
    void drag(int fromX, int fromY, int toX, int toY, bool shift = false, int steps = 8);
    void wheel(int clientX, int clientY, int notches);  // + away from the user
    void key(std::uint32_t keysym, bool down, int settleMs = 30);
    void tap(std::uint32_t keysym);

    // Root points (menus live on the root window).
    void moveRoot(int rootX, int rootY, int settleMs = 30);
    void clickRoot(int rootX, int rootY, int settleMs = 30);

private:
    void fake(std::uint8_t type, std::uint8_t detail, int rootX = 0, int rootY = 0);
    // The same without waiting for the server: several sent this way carry nearly the same
    // server time, however long this process waits between them.
    void send(std::uint8_t type, std::uint8_t detail, int rootX = 0, int rootY = 0);
    void roundTrip();
    std::uint8_t keycode(std::uint32_t keysym);

    HostViewX11& host;
    xcb_connection_t* x;
};

inline constexpr std::uint32_t shiftKey = 0xFFE1;

// The children of `window`, in stacking order.
std::vector<xcb_window_t> childrenOf(xcb_connection_t* x, xcb_window_t window);
// A window's size and whether it is viewable.
struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};
WindowState stateOf(xcb_connection_t* x, xcb_window_t window);
// A 32-bit property as numbers; empty when missing.
std::vector<std::uint32_t> cardinals(xcb_connection_t* x, xcb_window_t window, const char* name);
std::string textProperty(xcb_connection_t* x, xcb_window_t window, const char* name);
// The open descriptors of this process.
int openDescriptors();

}  // namespace tarrabel::test
