#include "HostViewX11.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace tarrabel {

using namespace Steinberg;

namespace {

constexpr const char* platformType = "X11EmbedWindowID";

void waitForMap(xcb_connection_t* x, xcb_window_t window) {
    // The window selected StructureNotify; nothing else arrives on this connection first.
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                            reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
        std::free(event);
        if (mapped) return;
    }
}

}  // namespace

void HostFrame::follow(xcb_connection_t* c, xcb_window_t w) {
    connection = c;
    window = w;
}

tresult PLUGIN_API HostFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr || newSize->getWidth() <= 0 ||
        newSize->getHeight() <= 0) {
        return kInvalidArgument;
    }
    ++requests;
    if (connection != nullptr) {
        const std::uint32_t size[] = {static_cast<std::uint32_t>(newSize->getWidth()),
                                      static_cast<std::uint32_t>(newSize->getHeight())};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        xcb_flush(connection);
    }
    return view->onSize(newSize);
}

tresult PLUGIN_API HostFrame::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (loop != nullptr && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        *obj = static_cast<Linux::IRunLoop*>(loop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

std::unique_ptr<HostView> HostView::open(Vst::IEditController& controller,
                                         const HostViewOptions& options, std::string& error) {
    auto loop = std::make_unique<X11RunLoop>();
    std::unique_ptr<HostViewX11> view = HostViewX11::open(controller, options, *loop, error);
    if (view) view->ownLoop = std::move(loop);
    return view;
}

std::unique_ptr<HostViewX11> HostViewX11::open(Vst::IEditController& controller,
                                               const HostViewOptions& options, X11RunLoop& loop,
                                               std::string& error) {
    IPlugView* view = controller.createView(Vst::ViewType::kEditor);
    if (view == nullptr) {
        error = "The controller has no editor view.";
        return nullptr;
    }
    return adopt(view, options, loop, error);
}

std::unique_ptr<HostViewX11> HostViewX11::adopt(IPlugView* view, const HostViewOptions& options,
                                                X11RunLoop& loop, std::string& error) {
    std::unique_ptr<HostViewX11> host(new HostViewX11(loop));
    host->plugView = view;
    host->x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(host->x) != 0) {
        error = "Cannot open the X display.";
        return nullptr;
    }
    if (host->plugView->isPlatformTypeSupported(platformType) != kResultTrue) {
        error = "The view does not support X11EmbedWindowID.";
        return nullptr;
    }
    host->plugFrame = std::make_unique<HostFrame>(&loop);
    host->plugView->setFrame(host->plugFrame.get());
    if (options.sendScale) {
        IPlugViewContentScaleSupport* scaling = nullptr;
        if (host->plugView->queryInterface(IPlugViewContentScaleSupport::iid,
                                           reinterpret_cast<void**>(&scaling)) == kResultOk &&
            scaling != nullptr) {
            scaling->setContentScaleFactor(options.scale);
            scaling->release();
        }
    }
    ViewRect size;
    host->plugView->getSize(&size);

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host->x)).data;
    host->hostWindow = xcb_generate_id(host->x);
    const std::uint32_t values[] = {0x000000, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(host->x, XCB_COPY_FROM_PARENT, host->hostWindow, screen->root, 0, 0,
                      static_cast<std::uint16_t>(std::max(1, size.getWidth())),
                      static_cast<std::uint16_t>(std::max(1, size.getHeight())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Tarrabel Host";
    xcb_change_property(host->x, XCB_PROP_MODE_REPLACE, host->hostWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof(title) - 1, title);
    xcb_map_window(host->x, host->hostWindow);
    xcb_flush(host->x);
    waitForMap(host->x, host->hostWindow);
    host->plugFrame->follow(host->x, host->hostWindow);

    if (host->plugView->attached(viewParent(host->hostWindow), platformType) != kResultOk) {
        error = "The view refused to attach to the host's window.";
        return nullptr;
    }
    host->attached = true;
    loop.runFor(100);  // the first paint
    return host;
}

HostViewX11::~HostViewX11() {
    if (plugView != nullptr) {
        if (attached) plugView->removed();
        plugView->setFrame(nullptr);
        plugView->release();
    }
    if (x != nullptr) {
        if (hostWindow != 0) xcb_destroy_window(x, hostWindow);
        xcb_flush(x);
        xcb_disconnect(x);
    }
}

ViewRect HostViewX11::windowSize() const {
    ViewRect size;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, hostWindow), nullptr);
    if (geometry != nullptr) {
        size = ViewRect(0, 0, geometry->width, geometry->height);
        std::free(geometry);
    }
    return size;
}

void HostViewX11::origin(int& rootX, int& rootY) const {
    rootX = 0;
    rootY = 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, hostWindow, screen->root, 0, 0), nullptr);
    if (at != nullptr) {
        rootX = at->dst_x;
        rootY = at->dst_y;
        std::free(at);
    }
}

bool HostViewX11::capture(ScreenImage& image, std::string& error) const {
    const ViewRect size = windowSize();
    int left = 0;
    int top = 0;
    origin(left, top);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const int width = std::min<int>(size.getWidth(), screen->width_in_pixels - left);
    const int height = std::min<int>(size.getHeight(), screen->height_in_pixels - top);
    if (width <= 0 || height <= 0) {
        error = "The host window is not on the screen.";
        return false;
    }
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
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t stride = static_cast<std::size_t>(length) / static_cast<std::size_t>(height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = data + static_cast<std::size_t>(row) * stride;
        for (int column = 0; column < width; ++column) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, line + column * 4, 4);
            image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(column)] = 0xFF000000u | (pixel & 0xFFFFFFu);
        }
    }
    std::free(reply);
    return true;
}

bool HostViewX11::saveScreenshot(const std::filesystem::path& png, std::string& error) {
    ScreenImage image;
    if (!capture(image, error)) return false;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(data + row * stride,
                    image.pixels.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width),
                    static_cast<std::size_t>(image.width) * 4);
    }
    cairo_surface_mark_dirty(surface);
    std::error_code ignored;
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
