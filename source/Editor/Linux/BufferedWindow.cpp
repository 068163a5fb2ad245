#include "Editor/Linux/BufferedWindow.h"

#include <cairo-xcb.h>

namespace tarrabel {

BufferedWindow::BufferedWindow(XConnection& x, xcb_window_t window, xcb_visualid_t visual,
                               std::uint8_t depth)
    : x(x), window(window), visualType(x.visual(visual)), depth(depth) {
    gc = xcb_generate_id(x.get());
    const std::uint32_t noExposures = 0;
    xcb_create_gc(x.get(), gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

BufferedWindow::~BufferedWindow() {
    release();
    xcb_free_gc(x.get(), gc);
}

void BufferedWindow::release() {
    cache.reset();
    if (surface != nullptr) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    if (pixmap != 0) {
        xcb_free_pixmap(x.get(), pixmap);
        pixmap = 0;
    }
}

void BufferedWindow::present(const Frame& frame, int newWidth, int newHeight, bool whole) {
    if (visualType == nullptr || newWidth <= 0 || newHeight <= 0 || x.broken()) return;
    if (surface == nullptr || newWidth != width || newHeight != height) {
        release();
        width = newWidth;
        height = newHeight;
        pixmap = xcb_generate_id(x.get());
        xcb_create_pixmap(x.get(), depth, pixmap, window, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height));
        surface = cairo_xcb_surface_create(x.get(), pixmap, visualType, width, height);
        x.noteSurface(surface);
    }
    const std::vector<PixelBox>& changed = cache.play(surface, frame, width, height);
    cairo_surface_flush(surface);
    const PixelBox all{0, 0, width, height};
    for (const PixelBox& box : whole ? std::vector<PixelBox>{all} : changed) {
        const auto left = static_cast<std::int16_t>(box.left);
        const auto top = static_cast<std::int16_t>(box.top);
        xcb_copy_area(x.get(), pixmap, window, gc, left, top, left, top,
                      static_cast<std::uint16_t>(box.right - box.left),
                      static_cast<std::uint16_t>(box.bottom - box.top));
    }
    xcb_flush(x.get());
}

}  // namespace tarrabel
