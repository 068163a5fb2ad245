// The view side of the host, as a DAW has it: asks the controller for its "editor" view,
// gives it a frame (IPlugFrame::resizeView resizes the host's window, then calls onSize;
// on Linux the same frame offers the host's IRunLoop), sends the content scale, attaches the
// view to a real top-level window and runs the platform's message loop on request. Tests
// also drive it the way odd hosts do: attach and remove at will, scale at any time, release
// the view or destroy the window out of order, and post mouse input to the view's window.
// One implementation per platform (HostViewWin32.cpp, HostViewX11.cpp).
// Host side, the thread that created it (the host's user-interface thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tarrabel {

// The order in which a host makes its view calls, and how its frame answers resizeView.
enum class HostOrder {
    // setFrame, the scale, then attaching sizes the window from getSize; resizeView resizes
    // the window and calls onSize.
    frameFirst,
    // The SDK's editorhost: getSize, the window made at that size, the scale (no frame yet),
    // setFrame, attached. Its resizeView does nothing when getSize already equals the
    // request; otherwise it resizes the window and calls onSize if getSize still differs.
    editorHost,
    // Ardour 7.3: setFrame, attached, the window sized from getSize, then the scale;
    // resizeView resizes the window and calls onSize.
    ardour,
};

struct HostViewOptions {
    HostOrder order = HostOrder::frameFirst;
    bool sendScale = true;  // call setContentScaleFactor where the order has it
    float scale = 1.0f;
    bool attach = true;  // attach the view in open; otherwise only the frame is set
    // Moves the pointer off the screen area of the new window first, so that nothing in the
    // view is hovered by chance.
    bool pointerAway = false;
};

// A captured client area: 0xAARRGGBB pixels (alpha 0xFF), rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

class HostView {
public:
    // Creates the view and the window, sets the frame, sends the scale and (per options)
    // attaches one to the other. Null with a message in `error` when the controller has no
    // view, the view does not support this platform or attaching fails.
    static std::unique_ptr<HostView> open(Steinberg::Vst::IEditController& controller,
                                          const HostViewOptions& options, std::string& error);

    // What is left, in a DAW's order: removes the view if attached, clears its frame,
    // releases it, destroys the window.
    virtual ~HostView() = default;

    // The view, or null once released.
    virtual Steinberg::IPlugView* view() = 0;

    // --- the calls a host makes, in any order a test wants ---------------------------------
    // Attaches the view to the window, which the order sizes from getSize before (not the
    // editorhost's, which sized it once when it made it) and, in Ardour's, after, followed
    // by the scale. False with a message when already attached, without a view or window,
    // or when the view refuses.
    virtual bool attach(std::string& error) = 0;
    // The view's removed(), when attached.
    virtual void remove() = 0;
    // IPlugViewContentScaleSupport::setContentScaleFactor; kNoInterface when the view lacks
    // the interface or is released.
    virtual Steinberg::tresult setContentScale(float factor) = 0;
    // Drops the host's reference to the view as it is, attached or not, without removed().
    virtual void releaseView() = 0;
    // Destroys the host's window (and with it any window of the view inside), leaving the
    // view as it is.
    virtual void destroyWindow() = 0;

    // Runs the message loop (run loop on Linux) for about `milliseconds`.
    virtual void run(int milliseconds) = 0;
    // Pointer input to the view's window at a client point (device pixels, may lie outside
    // the window): the pointer moves there, then the input is posted. A move while the
    // button is down (after mouseDown) is a drag.
    virtual void mouseMove(int x, int y) = 0;
    virtual void mouseDown(int x, int y) = 0;
    virtual void mouseUp(int x, int y) = 0;
    // Button down and up.
    virtual void click(int x, int y) = 0;
    // The second click of a double click (the first is a click of its own).
    virtual void doubleClick(int x, int y) = 0;
    // The wheel turned by `delta` (120 a notch, positive away from the user), Shift held or not.
    virtual void wheel(int x, int y, int delta, bool shift) = 0;
    // The pointer has left the view's window (the leave notice a tracking request asks for).
    virtual void mouseLeave() = 0;
    // Shift held or released for the following pointer input: the key state that the view
    // reads while handling it, and the input's own key flags.
    virtual void setShift(bool held) = 0;

    // Captures the view's window as it is on screen into `shot`.
    virtual bool capture(Screenshot& shot, std::string& error) = 0;
    // The same, and saves the capture as a PNG file.
    virtual bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                                std::string& error) = 0;
    // The client size of the host's window, in device pixels (0 x 0 without one).
    virtual Steinberg::ViewRect windowSize() const = 0;
    // The size of the view's own window inside the host's (0 x 0 when there is none).
    virtual Steinberg::ViewRect viewWindowSize() const = 0;
    // The class name of the view's own window (empty when there is none).
    virtual std::string viewWindowClass() const = 0;
};

}  // namespace tarrabel
