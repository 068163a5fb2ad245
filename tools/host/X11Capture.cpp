/*
 * Reads a rectangle of the root window into a Screenshot and writes a Screenshot as PNG.
 * copyScreenArea cuts the rectangle, requests the image from the X server and repacks its rows
 * without padding; writePng copies those rows into a cairo surface and saves that. Rows are
 * addressed by the stride of the X image or the surface, as either may pad them.
 */
#include "X11Capture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tarrabel {

bool copyScreenArea(xcb_connection_t* x, int left, int top, int width, int height, Screenshot& shot,
                    std::string& error) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    // On a screen 1920 pixels wide, left 1800 and width 300 leave 120. A rectangle that starts at
    // or beyond the right or bottom edge gives zero or less and is refused.
    width = std::min<int>(width, screen->width_in_pixels - left);
    height = std::min<int>(height, screen->height_in_pixels - top);
    if (width <= 0 || height <= 0) {
        error = "The host window is not on the screen.";
        return false;
    }
    // Waits for the server's answer. The reply is allocated by xcb and has to be freed on each
    // path below; ~0u asks for all planes.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        x,
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    if (reply == nullptr) {
        error = "Cannot read the screen.";
        return false;
    }
    const int length = xcb_get_image_data_length(reply);
    const std::uint8_t* data = xcb_get_image_data(reply);
    // A 24-bit screen keeps 32 bits a pixel, blue first.
    if (reply->depth != 24 || length < width * height * 4) {
        std::free(reply);
        error = "Only 24-bit screens are supported.";
        return false;
    }
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Bytes from one row to the next, padding included: 20000 bytes for 50 rows make 400.
    const std::size_t stride = static_cast<std::size_t>(length) / static_cast<std::size_t>(height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = data + static_cast<std::size_t>(row) * stride;
        for (int column = 0; column < width; ++column) {
            std::uint32_t pixel = 0;
            // memcpy avoids an unaligned read. On a little-endian machine the bytes 99 66 33 00
            // load as 0x00336699; the unused top byte is then replaced by FF.
            std::memcpy(&pixel, line + column * 4, 4);
            shot.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(column)] = 0xFF000000u | (pixel & 0xFFFFFFu);
        }
    }
    std::free(reply);
    return true;
}

bool writePng(const std::filesystem::path& png, const Screenshot& shot, std::string& error) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot.width, shot.height);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int row = 0; row < shot.height; ++row) {
        std::memcpy(data + row * stride,
                    shot.pixels.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(shot.width),
                    static_cast<std::size_t>(shot.width) * 4);
    }
    // cairo has to be told when pixels were written directly and not through its drawing calls.
    cairo_surface_mark_dirty(surface);
    std::error_code ignored;
    // The result is ignored: if the folder cannot be made, the write below fails and reports it.
    std::filesystem::create_directories(png.parent_path(), ignored);
    const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "Cannot write " + png.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace tarrabel
