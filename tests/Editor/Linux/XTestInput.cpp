/*
 * Gestures are built from single input events: client points become root points in move, and fake
 * sends an event and waits for the server before host.run lets the editor react. Presses and
 * releases carry no position, so they land wherever the last move left the pointer. doubleClick
 * alone bypasses fake, queuing its events and waiting once. The window queries below block for
 * their replies, and a failed one gives an empty or default result instead of an error.
 */
#include "XTestInput.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tarrabel::test {

void XTestInput::send(std::uint8_t type, std::uint8_t detail, int rootX, int rootY) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    // Only motion uses the window and coordinates. This merely queues the request in the
    // connection's buffer; the flush comes with a later call that waits for a reply.
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? screen->root : xcb_window_t{XCB_WINDOW_NONE},
                        static_cast<std::int16_t>(rootX), static_cast<std::int16_t>(rootY), 0);
}

void XTestInput::roundTrip() {
    // The server answers a connection's requests in order, so this reply proves that the earlier
    // events were processed. Its content is irrelevant, and free accepts the null of a failed
    // request.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

void XTestInput::fake(std::uint8_t type, std::uint8_t detail, int rootX, int rootY) {
    send(type, detail, rootX, rootY);
    // A round trip: the server has handled the input before the editor's turn.
    roundTrip();
}

void XTestInput::moveRoot(int rootX, int rootY, int settleMs) {
    // For motion, detail 0 means absolute coordinates; 1 would make them relative to the pointer.
    fake(XCB_MOTION_NOTIFY, 0, rootX, rootY);
    host.run(settleMs);
}

void XTestInput::clickRoot(int rootX, int rootY, int settleMs) {
    moveRoot(rootX, rootY, settleMs);
    press(1, settleMs);
    release(1, settleMs);
}

void XTestInput::move(int clientX, int clientY, int settleMs) {
    int left = 0;
    int top = 0;
    // Asked on each move, so the result follows a host window that has moved. With an origin of
    // (200, 100), client point (30, 40) becomes root point (230, 140).
    host.origin(left, top);
    moveRoot(left + clientX, top + clientY, settleMs);
}

void XTestInput::press(int button, int settleMs) {
    fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
    host.run(settleMs);
}

void XTestInput::release(int button, int settleMs) {
    fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
    host.run(settleMs);
}

void XTestInput::click(int clientX, int clientY, int settleMs) {
    move(clientX, clientY, settleMs);
    press(1, settleMs);
    release(1, settleMs);
}

void XTestInput::doubleClick(int clientX, int clientY) {
    move(clientX, clientY);
    // Both clicks in one go: the server stamps them a few milliseconds apart, well inside
    // the double-click time, even when this process is kept waiting on a loaded machine.
    for (int click = 0; click < 2; ++click) {
        send(XCB_BUTTON_PRESS, 1);
        send(XCB_BUTTON_RELEASE, 1);
    }
    roundTrip();
    host.run(30);
}

void XTestInput::drag(int fromX, int fromY, int toX, int toY, bool shift, int steps) {
    move(fromX, fromY);
    // Shift goes down before the button and up after it, so the press, motion and release events
    // all report it as held.
    if (shift) key(shiftKey, true);
    press();
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the integer steps even and the last one exact: from 10
        // to 50 in 8 steps, i = 3 gives 25 and i = 8 gives 50.
        move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 20);
    }
    release();
    if (shift) key(shiftKey, false);
}

void XTestInput::wheel(int clientX, int clientY, int notches) {
    move(clientX, clientY);
    // X reports wheel notches as clicks of button 4 (up) or 5 (down). Zero notches only move the
    // pointer.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        press(button, 10);
        release(button, 20);
    }
}

std::uint8_t XTestInput::keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    std::uint8_t found = 0;
    if (reply != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        // The table holds perCode keysyms for each key in turn. The break leaves only the inner
        // loop; found ends the outer one, since 0 is no valid keycode. With 7 per key and a
        // minimum of 8, a match at index 295 is code 42, keycode 50.
        for (int code = 0; code < count && found == 0; ++code) {
            for (int level = 0; level < perCode; ++level) {
                if (symbols[code * perCode + level] == keysym) {
                    found = static_cast<std::uint8_t>(setup->min_keycode + code);
                    break;
                }
            }
        }
        std::free(reply);
    }
    return found;
}

void XTestInput::key(std::uint32_t keysym, bool down, int settleMs) {
    // The level of the match is dropped, so a shifted symbol needs Shift pressed separately by the
    // caller.
    fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym));
    host.run(settleMs);
}

void XTestInput::tap(std::uint32_t keysym) {
    key(keysym, true, 10);
    key(keysym, false);
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* x, xcb_window_t window) {
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
    if (tree != nullptr) {
        const xcb_window_t* list = xcb_query_tree_children(tree);
        // Copied, because the list lies inside the reply freed next.
        children.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

WindowState stateOf(xcb_connection_t* x, xcb_window_t window) {
    WindowState state;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (geometry != nullptr) {
        // Position is relative to the parent window, not to the root.
        state.x = geometry->x;
        state.y = geometry->y;
        state.width = geometry->width;
        state.height = geometry->height;
        std::free(geometry);
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    if (attributes != nullptr) {
        // Viewable means that the ancestors are mapped too, not just this window.
        state.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
    }
    return state;
}

namespace {
xcb_atom_t atomOf(xcb_connection_t* x, const char* name) {
    // The 1 asks for an existing atom only, so looking up an unknown name doesn't create it.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_get_property_reply_t* property(xcb_connection_t* x, xcb_window_t window, const char* name) {
    const xcb_atom_t atom = atomOf(x, name);
    if (atom == XCB_ATOM_NONE) return nullptr;
    // The limit counts 4-byte units, so values beyond 4096 bytes are cut. The caller frees the
    // reply.
    return xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
}
}  // namespace

std::vector<std::uint32_t> cardinals(xcb_connection_t* x, xcb_window_t window, const char* name) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply = property(x, window, name);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make 4 values. A missing property has format 0 and
        // never gets here.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::string textProperty(xcb_connection_t* x, xcb_window_t window, const char* name) {
    std::string text;
    xcb_get_property_reply_t* reply = property(x, window, name);
    if (reply != nullptr && reply->format == 8) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        // The value has no terminating zero, so the length bounds it; zeros inside it are kept.
        text.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return text;
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        // The iterator's own descriptor is counted too, which cancels out when two counts are
        // compared.
        ++count;
    }
    return count;
}

}  // namespace tarrabel::test
