// The gui side of the project's CLAP host, as a DAW has it: a top-level window of its own as
// the parent, the plug-in's clap.gui calls in any order a test wants, the host's timers and
// descriptor watches served to the plug-in's timer-support and posix-fd-support (Linux),
// resize requests that resize the window, pointer input to the plug-in's window and
// screenshots of it. One implementation per platform (ClapGuiHostX11.cpp, ...Win32.cpp).
// Host side, the instance's main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ClapInstance.h"
#include "HostView.h"
#include "clap/ext/gui.h"

namespace tarrabel {

class ClapGuiHost {
public:
    // The host's window for `instance`'s gui (which is not created yet). Null with a message
    // when the plug-in has no gui or the platform's window cannot be made.
    static std::unique_ptr<ClapGuiHost> open(ClapInstance& instance, std::string& error);
    // Destroys the plug-in's gui if created, then the window.
    virtual ~ClapGuiHost() = default;

    const clap_plugin_gui_t& gui() const { return *gui_; }
    const clap_plugin_t* plugin() const { return &instance.plugin(); }

    // --- clap.gui, as a host calls it -----------------------------------------------------
    bool create();  // this platform's API, embedded
    void destroy();
    bool created() const { return isCreated; }
    bool setScale(double scale) { return gui_->set_scale(plugin(), scale); }
    bool getSize(uint32_t& width, uint32_t& height) {
        return gui_->get_size(plugin(), &width, &height);
    }
    // set_size after resizing the host's window to the size.
    bool setSize(uint32_t width, uint32_t height);
    // The window sized from get_size, then set_parent with it.
    virtual bool setParent() = 0;
    bool show() { return gui_->show(plugin()); }
    bool hide() { return gui_->hide(plugin()); }

    // Runs the platform's loop (and the plug-in's timers and watches) for about `milliseconds`.
    virtual void run(int milliseconds) = 0;
    // Pointer input at a client point of the plug-in's window: a press, moves while held,
    // and a release.
    virtual void drag(int fromX, int fromY, int toX, int toY) = 0;
    virtual void click(int x, int y) = 0;

    virtual bool capture(Screenshot& shot, std::string& error) = 0;
    virtual bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                                std::string& error) = 0;
    // Client sizes of the host's window and of the plug-in's window in it (0 x 0: none).
    virtual void windowSize(int& width, int& height) const = 0;
    virtual void pluginWindowSize(int& width, int& height) const = 0;

protected:
    ClapGuiHost(ClapInstance& instance, const clap_plugin_gui_t& gui)
        : instance(instance), gui_(&gui) {}
    virtual void resizeWindow(uint32_t width, uint32_t height) = 0;

    ClapInstance& instance;
    const clap_plugin_gui_t* gui_;
    bool isCreated = false;
};

}  // namespace tarrabel
