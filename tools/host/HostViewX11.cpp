#include "HostViewX11.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "X11Capture.h"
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

void HostFrame::resizeWindow(const ViewRect& newSize) {
    if (connection == nullptr) return;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(newSize.getWidth()),
                                  static_cast<std::uint32_t>(newSize.getHeight())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(connection);
}

tresult PLUGIN_API HostFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr || newSize->getWidth() <= 0 ||
        newSize->getHeight() <= 0) {
        return kInvalidArgument;
    }
    if (order != HostOrder::editorHost) {
        resizeWindow(*newSize);
        return view->onSize(newSize);
    }
    const auto differs = [&] {
        ViewRect current;
        view->getSize(&current);
        return current.getWidth() != newSize->getWidth() ||
               current.getHeight() != newSize->getHeight();
    };
    if (!differs()) return kResultTrue;
    resizeWindow(*newSize);
    if (differs()) view->onSize(newSize);
    return kResultTrue;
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
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host->x)).data;
    if (options.pointerAway) {
        xcb_warp_pointer(host->x, XCB_WINDOW_NONE, screen->root, 0, 0, 0, 0,
                         static_cast<std::int16_t>(screen->width_in_pixels - 1),
                         static_cast<std::int16_t>(screen->height_in_pixels - 1));
    }
    host->hostWindow = xcb_generate_id(host->x);
    const std::uint32_t values[] = {0x000000, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(host->x, XCB_COPY_FROM_PARENT, host->hostWindow, screen->root, 0, 0, 640, 480,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Tarrabel Host";
    xcb_change_property(host->x, XCB_PROP_MODE_REPLACE, host->hostWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof(title) - 1, title);
    xcb_map_window(host->x, host->hostWindow);
    xcb_flush(host->x);
    waitForMap(host->x, host->hostWindow);

    host->order = options.order;
    host->sendScale = options.sendScale;
    host->scale = options.scale;
    host->plugFrame = std::make_unique<HostFrame>(&loop, options.order);
    host->plugFrame->follow(host->x, host->hostWindow);
    switch (options.order) {
        case HostOrder::frameFirst:
            host->plugView->setFrame(host->plugFrame.get());
            if (options.sendScale) host->setContentScale(options.scale);
            break;
        case HostOrder::editorHost:
            host->fitView();
            if (options.sendScale) host->setContentScale(options.scale);
            host->plugView->setFrame(host->plugFrame.get());
            break;
        case HostOrder::ardour:
            host->plugView->setFrame(host->plugFrame.get());
            break;
    }
    if (options.attach && !host->attach(error)) return nullptr;
    return host;
}

HostViewX11::~HostViewX11() {
    remove();
    if (plugView != nullptr) {
        plugView->setFrame(nullptr);
        plugView->release();
    }
    destroyWindow();
    if (x != nullptr) xcb_disconnect(x);
}

bool HostViewX11::attach(std::string& error) {
    if (plugView == nullptr || hostWindow == 0 || attached) {
        error = attached ? "The view is attached already." : "No view or no window to attach.";
        return false;
    }
    if (order != HostOrder::editorHost) fitView();
    if (plugView->attached(viewParent(hostWindow), platformType) != kResultOk) {
        error = "The view refused to attach to the host's window.";
        return false;
    }
    attached = true;
    if (order == HostOrder::ardour) {
        fitView();
        if (sendScale) setContentScale(scale);
    }
    return true;
}

void HostViewX11::fitView() {
    ViewRect size;
    plugView->getSize(&size);
    const std::uint32_t extent[] = {static_cast<std::uint32_t>(std::max(1, size.getWidth())),
                                    static_cast<std::uint32_t>(std::max(1, size.getHeight()))};
    xcb_configure_window(x, hostWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
    xcb_flush(x);
}

void HostViewX11::remove() {
    if (!attached) return;
    attached = false;
    if (plugView != nullptr) plugView->removed();
}

tresult HostViewX11::setContentScale(float factor) {
    if (plugView == nullptr) return kNoInterface;
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (plugView->queryInterface(IPlugViewContentScaleSupport::iid,
                                 reinterpret_cast<void**>(&scaling)) != kResultOk ||
        scaling == nullptr) {
        return kNoInterface;
    }
    const tresult result = scaling->setContentScaleFactor(factor);
    scaling->release();
    return result;
}

void HostViewX11::releaseView() {
    attached = false;
    if (plugView != nullptr) plugView->release();
    plugView = nullptr;
}

void HostViewX11::destroyWindow() {
    if (hostWindow == 0) return;
    xcb_destroy_window(x, hostWindow);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    hostWindow = 0;
    plugFrame->follow(nullptr, 0);
    // The view's window went with it; as a host's loop goes on, the view hears of it (and
    // lets go of the loop at its next timer call: a timer period).
    loop.runFor(80);
}

void HostViewX11::fake(std::uint8_t type, std::uint8_t detail) {
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    // A round trip: the server has turned it into events before the editor's next turn,
    // which comes with the next run(), as posted input on Windows.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

void HostViewX11::pointerTo(int clientX, int clientY) {
    int left = 0;
    int top = 0;
    origin(left, top);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<std::int16_t>(left + clientX),
                        static_cast<std::int16_t>(top + clientY), 0);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

void HostViewX11::mouseMove(int clientX, int clientY) { pointerTo(clientX, clientY); }

void HostViewX11::mouseDown(int clientX, int clientY) {
    pointerTo(clientX, clientY);
    fake(XCB_BUTTON_PRESS, 1);
}

void HostViewX11::mouseUp(int clientX, int clientY) {
    pointerTo(clientX, clientY);
    fake(XCB_BUTTON_RELEASE, 1);
}

void HostViewX11::click(int clientX, int clientY) {
    mouseDown(clientX, clientY);
    mouseUp(clientX, clientY);
}

// X reports presses only: the editor tells the second one of a pair by its time and place.
void HostViewX11::doubleClick(int clientX, int clientY) { click(clientX, clientY); }

std::uint8_t HostViewX11::shiftKeycode() const {
    const xcb_setup_t* setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    std::uint8_t shiftCode = 0;
    if (map != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        for (int code = 0; code < count && shiftCode == 0; ++code) {
            if (symbols[code * map->keysyms_per_keycode] == 0xFFE1) {  // Shift_L
                shiftCode = static_cast<std::uint8_t>(setup->min_keycode + code);
            }
        }
        std::free(map);
    }
    return shiftCode;
}

void HostViewX11::setShift(bool held) {
    const std::uint8_t shiftCode = shiftKeycode();
    if (shiftCode != 0) fake(held ? XCB_KEY_PRESS : XCB_KEY_RELEASE, shiftCode);
}

// The pointer goes past the view's lower right corner, out of its window.
void HostViewX11::mouseLeave() {
    const ViewRect size = viewWindowSize();
    pointerTo(size.getWidth() + 40, size.getHeight() + 40);
}

void HostViewX11::wheel(int clientX, int clientY, int delta, bool shift) {
    pointerTo(clientX, clientY);
    const std::uint8_t shiftCode = shift ? shiftKeycode() : 0;
    if (shiftCode != 0) fake(XCB_KEY_PRESS, shiftCode);
    const std::uint8_t button = delta > 0 ? 4 : 5;
    for (int notch = 0; notch < std::abs(delta) / 120; ++notch) {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }
    if (shiftCode != 0) fake(XCB_KEY_RELEASE, shiftCode);
}

xcb_window_t HostViewX11::viewWindow() const {
    if (hostWindow == 0) return 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, hostWindow), nullptr);
    xcb_window_t child = 0;
    if (tree != nullptr) {
        if (xcb_query_tree_children_length(tree) > 0) child = xcb_query_tree_children(tree)[0];
        std::free(tree);
    }
    return child;
}

namespace {
ViewRect sizeOf(xcb_connection_t* x, xcb_window_t window) {
    ViewRect size(0, 0, 0, 0);
    if (window == 0) return size;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (geometry != nullptr) {
        size = ViewRect(0, 0, geometry->width, geometry->height);
        std::free(geometry);
    }
    return size;
}
}  // namespace

ViewRect HostViewX11::windowSize() const { return sizeOf(x, hostWindow); }

ViewRect HostViewX11::viewWindowSize() const { return sizeOf(x, viewWindow()); }

std::string HostViewX11::viewWindowClass() const {
    const xcb_window_t child = viewWindow();
    if (child == 0) return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    std::string name;
    if (reply != nullptr) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        const std::string both(data,
                               static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        // Instance name, then class name, each ended by a zero byte.
        const std::size_t split = both.find('\0');
        if (split != std::string::npos)
            name = both.substr(split + 1, both.find('\0', split + 1) - split - 1);
        std::free(reply);
    }
    return name;
}

void HostViewX11::origin(int& rootX, int& rootY) const {
    rootX = 0;
    rootY = 0;
    if (hostWindow == 0) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, hostWindow, screen->root, 0, 0), nullptr);
    if (at != nullptr) {
        rootX = at->dst_x;
        rootY = at->dst_y;
        std::free(at);
    }
}

bool HostViewX11::capture(Screenshot& shot, std::string& error) {
    const ViewRect size = viewWindowSize();
    if (size.getWidth() <= 0 || size.getHeight() <= 0) {
        error = "The view has no window to capture.";
        return false;
    }
    int left = 0;
    int top = 0;
    origin(left, top);
    int wanted = size.getWidth();
    int wantedHeight = size.getHeight();
    if (area.width > 0 && area.height > 0) {
        left = area.left;
        top = area.top;
        wanted = area.width;
        wantedHeight = area.height;
    }
    return copyScreenArea(x, left, top, wanted, wantedHeight, shot, error);
}

bool HostViewX11::saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                                 std::string& error) {
    return capture(shot, error) && writePng(png, shot, error);
}

}  // namespace tarrabel
