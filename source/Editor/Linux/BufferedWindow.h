// Double-buffered drawing into one X window: a frame is played into an off-screen pixmap
// of the window's size with the cairo back end (through a cache of what the previous frame
// drew alike, redrawing only what changed), then the changed pixels are copied to the window
// in one request, so no half-drawn frame is ever seen. User-interface thread.
#pragma once

#include <cairo.h>
#include <xcb/xcb.h>

#include "Editor/Frame.h"
#include "Editor/Linux/FrameCache.h"
#include "Editor/Linux/XConnection.h"

namespace tarrabel {

class BufferedWindow {
public:
    // `visual` and `depth` are the window's own.
    BufferedWindow(XConnection& x, xcb_window_t window, xcb_visualid_t visual, std::uint8_t depth);
    ~BufferedWindow();
    BufferedWindow(const BufferedWindow&) = delete;
    BufferedWindow& operator=(const BufferedWindow&) = delete;

    // Draws `frame` over width x height device pixels and shows it: what changed since the
    // last frame, or the whole of it when `whole` (the window's own pixels were lost).
    void present(const Frame& frame, int width, int height, bool whole);

private:
    void release();

    XConnection& x;
    xcb_window_t window;
    xcb_visualtype_t* visualType;
    std::uint8_t depth;
    xcb_gcontext_t gc = 0;
    xcb_pixmap_t pixmap = 0;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    FrameCache cache;
};

}  // namespace tarrabel
