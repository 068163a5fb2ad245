// The view side of the host, as a DAW has it: asks the controller for its "editor" view,
// gives it a frame (IPlugFrame::resizeView resizes the host's window, then calls onSize;
// on Linux the same frame offers the host's IRunLoop), sends the content scale, attaches the
// view to a real top-level window and runs the platform's message loop on request.
// One implementation per platform (HostViewWin32.cpp, HostViewX11.cpp).
// Host side, the thread that created it (the host's user-interface thread).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tarrabel {

struct HostViewOptions {
    bool sendScale = true;  // call setContentScaleFactor before attaching
    float scale = 1.0f;
};

class HostView {
public:
    // Creates the view and the window and attaches one to the other. Null with a message in
    // `error` when the controller has no view or attaching fails.
    static std::unique_ptr<HostView> open(Steinberg::Vst::IEditController& controller,
                                          const HostViewOptions& options, std::string& error);

    // Removes the view, releases it and destroys the window.
    virtual ~HostView() = default;

    virtual Steinberg::IPlugView& view() = 0;
    // Runs the message loop (run loop on Linux) for about `milliseconds`.
    virtual void run(int milliseconds) = 0;
    // The editor's client area as it is on screen, as a PNG file.
    virtual bool saveScreenshot(const std::filesystem::path& png, std::string& error) = 0;
    // The size of the host's window around the view, in device pixels.
    virtual Steinberg::ViewRect windowSize() const = 0;
};

}  // namespace tarrabel
