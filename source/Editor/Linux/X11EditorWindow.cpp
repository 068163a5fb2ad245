#include "Editor/Linux/X11EditorWindow.h"

#include <dlfcn.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/Linux/BufferedWindow.h"
#include "Editor/Linux/XConnection.h"
#include "Editor/LiveCounts.h"

namespace tarrabel {

namespace {

constexpr unsigned pollMilliseconds = 50;
constexpr const char* wakeAtom = "_TARRABEL_WAKE";

struct EventDeleter {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

// Pango registers GObject types, which cannot be unloaded: once this module has drawn
// text, its text libraries stay in the process even when a host unloads the module, so
// that loading it again finds them intact.
void keepTextLibrariesLoaded() {
    static const bool kept = [] {
        void* pangocairo =
            ::dlopen("libpangocairo-1.0.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return pangocairo != nullptr;
    }();
    (void)kept;
}

bool shiftHeld(std::uint16_t state) { return (state & XCB_MOD_MASK_SHIFT) != 0; }

}  // namespace

std::unique_ptr<X11EditorWindow> X11EditorWindow::open(Editor& editor, void* parent,
                                                       EditorRunLoop* runLoop, int width,
                                                       int height) {
    if (runLoop == nullptr || parent == nullptr) return nullptr;
    const auto parentId = reinterpret_cast<std::uintptr_t>(parent);
    if (parentId > 0xFFFFFFFFu) return nullptr;
    auto x = XConnection::open();
    if (!x) return nullptr;
    keepTextLibrariesLoaded();
    std::unique_ptr<X11EditorWindow> created(new X11EditorWindow(editor, *runLoop, std::move(x)));
    if (!created->create(static_cast<xcb_window_t>(parentId), width, height)) return nullptr;
    return created;
}

X11EditorWindow::X11EditorWindow(Editor& editor, EditorRunLoop& loop,
                                 std::unique_ptr<XConnection> connection)
    : editor(editor), runLoop(&loop), x(std::move(connection)) {}

bool X11EditorWindow::create(xcb_window_t parent, int newWidth, int newHeight) {
    xcb_connection_t* c = x->get();
    width = std::max(1, newWidth);
    height = std::max(1, newHeight);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, parent);
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(c, parent);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
    const bool usable = geometry != nullptr && attributes != nullptr &&
                        attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    const std::uint8_t depth = geometry != nullptr ? geometry->depth : 0;
    const xcb_visualid_t visual = attributes != nullptr ? attributes->visual : 0;
    std::free(geometry);
    std::free(attributes);
    if (!usable) return false;

    window = xcb_generate_id(c);
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,  // every pixel comes from the off-screen frame
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
            XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_void_cookie_t made = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<std::uint16_t>(width),
        static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
        std::free(error);
        window = 0;
        return false;
    }
    // XEmbed: version 0, and no XEMBED_MAPPED flag (hosts map the client as they see fit).
    const std::uint32_t embedInfo[] = {0, 0};
    const xcb_atom_t embedAtom = x->atom("_XEMBED_INFO");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, embedAtom, embedAtom, 32, 2, embedInfo);
    x->setText(window, "WM_NAME", "Tarrabel", false);
    // The same class name as the Windows editor's window class.
    const char wmClass[] = "tarrabel\0TarrabelEditorV1";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof(wmClass), wmClass);
    ++liveCounts().windows;
    counted = true;
    topLevel = x->topLevelOf(parent);

    buffer = std::make_unique<BufferedWindow>(*x, window, visual, depth);
    xcb_map_window(c, window);
    xcb_flush(c);

    if (!timer.start(*runLoop, pollMilliseconds, [this] { onTimer(); })) return false;
    ++liveCounts().timers;
    if (!events.start(*runLoop, xcb_get_file_descriptor(c), [this] { onReadable(); })) {
        return false;
    }
    return !x->broken();
}

X11EditorWindow::~X11EditorWindow() {
    events.stop();
    stopTimer();
    buffer.reset();
    if (window != 0) {
        if (captured) xcb_ungrab_pointer(x->get(), XCB_CURRENT_TIME);
        xcb_destroy_window(x->get(), window);
        xcb_flush(x->get());
    }
    if (counted) --liveCounts().windows;
}

void X11EditorWindow::stopTimer() {
    if (!timer.running()) return;
    timer.stop();
    --liveCounts().timers;
}

// --- run loop ------------------------------------------------------------------------------

void X11EditorWindow::onReadable() {
    if (dead) return;
    inHandler = true;
    drainEvents();
    afterEvents();
    inHandler = false;
}

void X11EditorWindow::onTimer() {
    if (window == 0) {  // the window went; the watch changes waiting for this call are done
        stopTimer();
        return;
    }
    inHandler = true;
    // Events are drained here as well: some hosts watch descriptors poorly.
    if (!dead) drainEvents();
    if (companion != nullptr) companion->tick();
    editor.poll();
    afterEvents();
    inHandler = false;
}

void X11EditorWindow::drainEvents() {
    std::vector<EventPtr> pending;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x->get())) pending.emplace_back(event);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const int type = pending[i]->response_type & 0x7F;
        // Only the latest of a run of pointer moves matters.
        if (type == XCB_MOTION_NOTIFY && i + 1 < pending.size() &&
            (pending[i + 1]->response_type & 0x7F) == XCB_MOTION_NOTIFY) {
            continue;
        }
        dispatch(*pending[i]);
    }
    if (x->broken()) loseConnection();
}

void X11EditorWindow::afterEvents() {
    if (companion != nullptr) companion->afterEvents();
    if (dirty) paintNow();
}

void X11EditorWindow::paintNow() {
    dirty = false;
    wakePending = false;
    if (dead) return;
    Frame frame;
    editor.paint(frame, width, height);
    buffer->present(frame, width, height, exposed);
    exposed = false;
    ++liveCounts().framesPainted;
}

// --- input ---------------------------------------------------------------------------------

void X11EditorWindow::dispatch(const xcb_generic_event_t& event) {
    const int type = event.response_type & 0x7F;
    if (type == 0) return;  // an error reply to a request that expected none
    if (companion != nullptr && companion->handle(event)) return;
    const bool menuOpen = companion != nullptr && companion->menuOpen();
    switch (type) {
        case XCB_EXPOSE:
            if (reinterpret_cast<const xcb_expose_event_t&>(event).window == window) {
                dirty = true;
                exposed = true;
            }
            break;
        case XCB_BUTTON_PRESS: {
            const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (press.event != window) break;
            if (menuOpen) {
                companion->dismissMenu();  // a click beside an open menu only closes it
                clicks.reset();
                break;
            }
            if (press.detail == 1) {
                if (clicks.press(press.time, press.event_x, press.event_y)) {
                    editor.onDoubleClick(press.event_x, press.event_y);
                } else {
                    editor.onMouseDown(press.event_x, press.event_y);
                }
            } else if (press.detail == 4 || press.detail == 5) {
                editor.onWheel(press.event_x, press.event_y, press.detail == 4 ? 120 : -120,
                               shiftHeld(press.state));
            }
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
            if (release.event == window && release.detail == 1 && !menuOpen) editor.onMouseUp();
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            if (motion.event == window && !menuOpen) {
                editor.onMouseMove(motion.event_x, motion.event_y, shiftHeld(motion.state));
            }
            break;
        }
        case XCB_LEAVE_NOTIFY: {
            const auto& leave = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
            if (leave.event != window) break;
            // The grab ends with the window's visibility (the host hid or unmapped an
            // ancestor): the pointer then leaves it in the normal mode.
            if (captured && (leave.mode == XCB_NOTIFY_MODE_UNGRAB || !viewable())) {
                loseCapture();
            } else if (trackingLeave && leave.detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                       leave.mode != XCB_NOTIFY_MODE_GRAB) {
                trackingLeave = false;
                editor.onMouseLeave();
            }
            break;
        }
        case XCB_ENTER_NOTIFY: {
            const auto& enter = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            if (enter.event == window && captured && enter.mode == XCB_NOTIFY_MODE_UNGRAB) {
                loseCapture();
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == window &&
                captured) {
                loseCapture();
            }
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (configure.window == window &&
                (configure.width != width || configure.height != height)) {
                width = configure.width;
                height = configure.height;
                dirty = true;
                exposed = true;
            }
            break;
        }
        case XCB_MAP_NOTIFY:
            dirty = true;
            exposed = true;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window) {
                loseWindow();
            }
            break;
        default:
            break;  // the wake-up message, XEmbed messages: nothing to do
    }
}

bool X11EditorWindow::viewable() const {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        x->get(), xcb_get_window_attributes(x->get(), window), nullptr);
    const bool shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

void X11EditorWindow::loseCapture() {
    captured = false;
    editor.onCaptureLost();
}

void X11EditorWindow::loseConnection() {
    if (dead) return;
    // The descriptor would now report readable for ever.
    events.stop();
    goQuiet();
}

void X11EditorWindow::loseWindow() {
    if (dead) return;
    // The host destroyed its window and with it this one: nothing is left to draw on or
    // to poll for; the view's removal still comes.
    window = 0;
    events.stop();
    // From inside the descriptor's call the watch goes only at the next timer call, and
    // the timer after it.
    if (!inHandler) stopTimer();
    if (counted) --liveCounts().windows;
    counted = false;
    goQuiet();
}

void X11EditorWindow::goQuiet() {
    dead = true;
    if (captured) loseCapture();
    if (companion != nullptr) companion->windowGone();
}

// --- EditorWindow --------------------------------------------------------------------------

void X11EditorWindow::invalidate() {
    dirty = true;
    if (inHandler || wakePending || dead) return;
    // Outside the run loop's calls (a host's onSize, say) the paint waits for the next
    // event: send one to this window so that the descriptor wakes the host at once.
    wakePending = true;
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = window;
    wake.type = x->atom(wakeAtom);
    xcb_send_event(x->get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&wake));
    xcb_flush(x->get());
}

void X11EditorWindow::resize(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) return;
    width = newWidth;
    height = newHeight;
    if (dead) return;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
    xcb_configure_window(x->get(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(x->get());
    dirty = true;
    exposed = true;
}

void X11EditorWindow::captureMouse() {
    if (dead) return;
    const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                               XCB_EVENT_MASK_LEAVE_WINDOW;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        x->get(),
        xcb_grab_pointer(x->get(), 0, window, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    // Refused (another client holds a grab): the press's own implicit grab still brings
    // the drag's moves and its release.
    captured = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
}

void X11EditorWindow::releaseMouse() {
    if (!captured) return;
    captured = false;
    xcb_ungrab_pointer(x->get(), XCB_CURRENT_TIME);
    xcb_flush(x->get());
}

void X11EditorWindow::trackMouseLeave() { trackingLeave = true; }

}  // namespace tarrabel
