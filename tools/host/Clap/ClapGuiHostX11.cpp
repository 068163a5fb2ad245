// The CLAP gui host on X11: a top-level window of our own as the parent, a poll() loop over
// the descriptors the plug-in registered and its timers, XTest pointer input, screenshots
// read from the screen.
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "Clap/ClapExtensions.h"
#include "ClapGuiHost.h"
#include "X11Capture.h"
#include "clap/ext/timer-support.h"

namespace tarrabel {
namespace {

using Clock = std::chrono::steady_clock;

void sizeOf(xcb_connection_t* x, xcb_window_t window, int& width, int& height) {
    width = 0;
    height = 0;
    if (window == 0) return;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (geometry == nullptr) return;
    width = geometry->width;
    height = geometry->height;
    std::free(geometry);
}

class ClapGuiHostX11 final : public ClapGuiHost {
public:
    ClapGuiHostX11(ClapInstance& instance, const clap_plugin_gui_t& gui)
        : ClapGuiHost(instance, gui) {}

    bool start(std::string& error) {
        x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x) != 0) {
            error = "Cannot open the X display.";
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        root = screen->root;
        window = xcb_generate_id(x);
        const std::uint32_t values[] = {0x000000, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, root, 0, 0, 640, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char title[] = "Tarrabel CLAP Host";
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof(title) - 1, title);
        xcb_map_window(x, window);
        xcb_flush(x);
        instance.host().onResizeRequest = [this](uint32_t width, uint32_t height) {
            resizeWindow(width, height);
            return true;
        };
        return true;
    }

    ~ClapGuiHostX11() override {
        instance.host().onResizeRequest = nullptr;
        destroy();
        if (x != nullptr) {
            if (window != 0) xcb_destroy_window(x, window);
            xcb_disconnect(x);
        }
    }

    bool setParent() override {
        uint32_t width = 0;
        uint32_t height = 0;
        if (getSize(width, height)) resizeWindow(width, height);
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        return gui_->set_parent(plugin(), &parent);
    }

    void run(int milliseconds) override {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            serveTimers();
            std::vector<pollfd> watched;
            for (const ClapFd& fd : instance.host().fds()) watched.push_back({fd.fd, POLLIN, 0});
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            const int wait = static_cast<int>(std::clamp<long long>(left, 0, 5));
            if (watched.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            } else if (::poll(watched.data(), watched.size(), wait) > 0) {
                const auto* fds =
                    instance.extension<clap::PluginPosixFdSupport>(clap::posixFdSupportExtension);
                for (const pollfd& p : watched) {
                    if (p.revents == 0 || fds == nullptr) continue;
                    uint32_t flags = 0;
                    if (p.revents & POLLIN) flags |= clap::fdRead;
                    if (p.revents & (POLLERR | POLLHUP)) flags |= clap::fdError;
                    fds->on_fd(plugin(), p.fd, flags);
                }
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) std::free(event);
        } while (Clock::now() < end);
    }

    void drag(int fromX, int fromY, int toX, int toY) override {
        pointerTo(fromX, fromY);
        fake(XCB_BUTTON_PRESS, 1);
        run(60);
        constexpr int steps = 8;
        for (int k = 1; k <= steps; ++k) {
            pointerTo(fromX + (toX - fromX) * k / steps, fromY + (toY - fromY) * k / steps);
            run(30);
        }
        fake(XCB_BUTTON_RELEASE, 1);
        run(60);
    }

    void click(int clickX, int clickY) override {
        pointerTo(clickX, clickY);
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        run(60);
    }

    bool capture(Screenshot& shot, std::string& error) override {
        int width = 0;
        int height = 0;
        pluginWindowSize(width, height);
        if (width <= 0 || height <= 0) {
            error = "The plug-in has no window to capture.";
            return false;
        }
        int left = 0;
        int top = 0;
        origin(left, top);
        return copyScreenArea(x, left, top, width, height, shot, error);
    }

    bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                        std::string& error) override {
        return capture(shot, error) && writePng(png, shot, error);
    }

    void windowSize(int& width, int& height) const override { sizeOf(x, window, width, height); }
    void pluginWindowSize(int& width, int& height) const override {
        sizeOf(x, child(), width, height);
    }

protected:
    void resizeWindow(uint32_t width, uint32_t height) override {
        const std::uint32_t extent[] = {std::max<uint32_t>(1, width),
                                        std::max<uint32_t>(1, height)};
        xcb_configure_window(x, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        xcb_flush(x);
    }

private:
    void serveTimers() {
        const auto* timers =
            instance.extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        const Clock::time_point now = Clock::now();
        // Copied: a timer may register or unregister timers from inside its call.
        const std::vector<ClapTimer> list = instance.host().timers();
        for (const ClapTimer& timer : list) {
            auto [at, fresh] = due.try_emplace(timer.id, now);
            if (now < at->second || timers == nullptr) continue;
            at->second = now + std::chrono::milliseconds(std::max<uint32_t>(timer.periodMs, 1));
            timers->on_timer(plugin(), timer.id);
        }
    }

    xcb_window_t child() const {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
        xcb_window_t found = 0;
        if (tree != nullptr) {
            if (xcb_query_tree_children_length(tree) > 0) found = xcb_query_tree_children(tree)[0];
            std::free(tree);
        }
        return found;
    }

    void origin(int& rootX, int& rootY) const {
        rootX = 0;
        rootY = 0;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr);
        if (at == nullptr) return;
        rootX = at->dst_x;
        rootY = at->dst_y;
        std::free(at);
    }

    void pointerTo(int clientX, int clientY) {
        int left = 0;
        int top = 0;
        origin(left, top);
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(left + clientX),
                            static_cast<std::int16_t>(top + clientY), 0);
        xcb_flush(x);
        run(20);
    }

    void fake(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }

    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
    std::map<clap_id, Clock::time_point> due;
};

}  // namespace

std::unique_ptr<ClapGuiHost> ClapGuiHost::open(ClapInstance& instance, std::string& error) {
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (gui == nullptr) {
        error = "The plug-in has no gui.";
        return nullptr;
    }
    auto host = std::make_unique<ClapGuiHostX11>(instance, *gui);
    if (!host->start(error)) return nullptr;
    return host;
}

}  // namespace tarrabel
