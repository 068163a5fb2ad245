// The host's view side on X11: a top-level window as the view's parent, the frame that
// resizes it and offers the host's run loop, screenshots of what is on screen, and the
// handles tests need to drive the editor with real X input.
// Host side, the thread that runs the run loop.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostView.h"
#include "X11RunLoop.h"

namespace tarrabel {

// An X window id as IPlugView::attached takes it ("X11EmbedWindowID": the id as a pointer).
inline void* viewParent(std::uintptr_t window) {
    return reinterpret_cast<void*>(window);  // NOLINT(performance-no-int-to-ptr)
}

// The host's IPlugFrame: resizeView resizes the host window and then calls onSize (in the
// editorhost's order only when getSize differs, before and after); the run loop, when it
// has one, is found through queryInterface.
class HostFrame final : public Steinberg::IPlugFrame {
public:
    explicit HostFrame(X11RunLoop* runLoop, HostOrder order = HostOrder::frameFirst)
        : loop(runLoop), order(order) {}
    virtual ~HostFrame() = default;

    // The window that follows the view's size (none yet: only the size is kept).
    void follow(xcb_connection_t* connection, xcb_window_t window);

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    void resizeWindow(const Steinberg::ViewRect& size);

    X11RunLoop* loop;
    HostOrder order;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

class HostViewX11 final : public HostView {
public:
    // As HostView::open, with the host's run loop given (it must outlive the view).
    static std::unique_ptr<HostViewX11> open(Steinberg::Vst::IEditController& controller,
                                             const HostViewOptions& options, X11RunLoop& loop,
                                             std::string& error);
    // The same for a view made elsewhere (an editor linked into a test); takes over the
    // one reference it is given, also on failure.
    static std::unique_ptr<HostViewX11> adopt(Steinberg::IPlugView* view,
                                              const HostViewOptions& options, X11RunLoop& loop,
                                              std::string& error);
    ~HostViewX11() override;

    Steinberg::IPlugView* view() override { return plugView; }
    bool attach(std::string& error) override;
    void remove() override;
    Steinberg::tresult setContentScale(float factor) override;
    void releaseView() override;
    void destroyWindow() override;
    void run(int milliseconds) override { loop.runFor(milliseconds); }
    // Real input through XTEST: the pointer moves to the point, then the button or wheel.
    void mouseMove(int x, int y) override;
    void mouseDown(int x, int y) override;
    void mouseUp(int x, int y) override;
    void click(int x, int y) override;
    void doubleClick(int x, int y) override;
    void wheel(int x, int y, int delta, bool shift) override;
    void mouseLeave() override;
    void setShift(bool held) override;
    // The screen over the host window: menus and message windows on top of it included.
    bool capture(Screenshot& shot, std::string& error) override;
    bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                        std::string& error) override;
    Steinberg::ViewRect windowSize() const override;
    Steinberg::ViewRect viewWindowSize() const override;
    // The class part of the view window's WM_CLASS.
    std::string viewWindowClass() const override;

    // --- for tests ---------------------------------------------------------------------
    bool saveScreenshot(const std::filesystem::path& png, std::string& error) {
        Screenshot shot;
        return saveScreenshot(png, shot, error);
    }
    xcb_connection_t* connection() const { return x; }
    xcb_window_t window() const { return hostWindow; }
    // The host window's top left corner on the root window.
    void origin(int& rootX, int& rootY) const;
    // Screenshots of this rectangle of the root window from now on (pop-ups reaching
    // beyond the host window); a width of 0 goes back to the host window.
    void captureArea(int left, int top, int width, int height) {
        area = {left, top, width, height};
    }
    HostFrame& frame() { return *plugFrame; }
    X11RunLoop& runLoop() { return loop; }

private:
    explicit HostViewX11(X11RunLoop& loop) : loop(loop) {}
    // The pointer to a client point of the host window, then one XTEST event there.
    void pointerTo(int x, int y);
    void fake(std::uint8_t type, std::uint8_t detail);
    // The key code of the left Shift key, or 0 when the keyboard has none.
    std::uint8_t shiftKeycode() const;
    xcb_window_t viewWindow() const;
    // The host window to the view's getSize.
    void fitView();

    X11RunLoop& loop;
    std::unique_ptr<X11RunLoop> ownLoop;  // HostView::open's
    xcb_connection_t* x = nullptr;
    xcb_window_t hostWindow = 0;
    std::unique_ptr<HostFrame> plugFrame;
    Steinberg::IPlugView* plugView = nullptr;  // one reference
    HostOrder order = HostOrder::frameFirst;
    bool sendScale = true;
    float scale = 1.0f;
    bool attached = false;
    struct {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    } area;

    friend class HostView;
};

}  // namespace tarrabel
