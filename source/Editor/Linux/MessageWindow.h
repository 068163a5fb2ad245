// A warning with one OK button as the editor's own small window, captioned
// "Tarrabel - Presets" and kept above the host's window: the Linux counterpart of a
// message box. It does not block: the editor goes on, and the window closes on OK, Return,
// Escape or the window manager's close button. Drawn with the frame back end.
// User-interface thread.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>

#include "Editor/Frame.h"
#include "Editor/Linux/XConnection.h"
#include "Editor/MenuLayout.h"

namespace tarrabel {

class BufferedWindow;

inline constexpr const char* messageCaption = "Tarrabel - Presets";

// The message laid out at a content scale: lines wrapped to the window's width.
struct MessageLayout {
    int width = 0;
    int height = 0;
    std::vector<std::string> lines;
    Box button;  // device pixels
    float textSize = 13;
    float lineHeight = 18;
    float scale = 1;
};
MessageLayout layoutMessage(const std::string& utf8, float scale, const TextMeasure& measure);
Frame messageFrame(const MessageLayout& layout, bool buttonHovered);

class MessageWindow {
public:
    // Centred over `over` (a window of this connection or another), transient for `owner`.
    MessageWindow(XConnection& x, const std::string& utf8, xcb_window_t owner, xcb_window_t over,
                  float scale);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Handles `event` when it is this window's; false otherwise.
    bool handle(const xcb_generic_event_t& event);
    bool closed() const { return isClosed; }
    xcb_window_t id() const { return window; }
    const std::string& text() const { return message; }

private:
    void paint();
    void close();

    XConnection& x;
    std::string message;
    MessageLayout layout;
    xcb_window_t window = 0;
    std::unique_ptr<BufferedWindow> buffer;
    bool hovered = false;
    bool pressed = false;
    bool isClosed = false;
};

}  // namespace tarrabel
