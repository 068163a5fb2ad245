// The editor's native window on Linux: an X11 child window of the host's window (XEmbed
// client, mapped by itself), driven only by the host's run loop (EditorRunLoop, from the
// host's side of the embedding): a 50 ms timer for the change poll and a watch on the X
// connection's descriptor. It turns X input into the editor's mouse calls (the double
// click recognised here) and paints double-buffered with the cairo back end. The pop-up
// menus, message windows and file dialogs are X11Desktop's: they share this window's
// connection and run loop, and it hands them their events and ticks (WindowCompanion).
// User-interface thread (the host's run loop thread).
#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "Editor/ClickTracker.h"
#include "Editor/EditorWindow.h"
#include "Editor/Linux/RunLoopHandlers.h"
#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

class BufferedWindow;
class Editor;
class XConnection;

// What shares the window's connection and run loop (the desktop's pop-ups): the window
// hands it every event first, calls it on every timer tick and after every batch of events,
// and tells it when the window or its connection went.
class WindowCompanion {
public:
    // True when `event` was for one of its own windows and is handled.
    virtual bool handle(const xcb_generic_event_t& event) = 0;
    // While a menu is open the pointer's input in the window goes no further: a press there
    // only dismisses the menu.
    virtual bool menuOpen() const = 0;
    virtual void dismissMenu() = 0;
    virtual void tick() = 0;
    // Collects finished pop-ups and runs their completions.
    virtual void afterEvents() = 0;
    // Everything shown ends.
    virtual void windowGone() = 0;

protected:
    ~WindowCompanion() = default;
};

class X11EditorWindow final : public EditorWindow {
public:
    // The window in `parent` (an X window id) of width x height device pixels; null when
    // there is no run loop, the parent is no window, or the display cannot be opened.
    // Nothing is left behind then. `runLoop` outlives the window.
    static std::unique_ptr<X11EditorWindow> open(Editor& editor, void* parent,
                                                 EditorRunLoop* runLoop, int width, int height);
    ~X11EditorWindow() override;

    void invalidate() override;
    void resize(int width, int height) override;
    void captureMouse() override;
    void releaseMouse() override;
    void trackMouseLeave() override;

    // --- for the desktop's pop-ups -------------------------------------------------------
    // Null to stop; the companion must go before the window does.
    void setCompanion(WindowCompanion* shared) { companion = shared; }
    XConnection& connection() const { return *x; }
    EditorRunLoop& hostRunLoop() const { return *runLoop; }
    std::uint32_t id() const { return window; }
    // The host's top-level window holding this one.
    std::uint32_t topLevelWindow() const { return topLevel; }
    // The connection or the window is gone: nothing can be shown any more.
    bool quiet() const { return dead; }
    // Inside one of the run loop's calls, which paints before it returns.
    bool inRunLoopCall() const { return inHandler; }
    // A press before a menu opened and one after it make no double click.
    void forgetClicks() { clicks.reset(); }

private:
    X11EditorWindow(Editor& editor, EditorRunLoop& loop, std::unique_ptr<XConnection> x);
    bool create(xcb_window_t parent, int width, int height);

    void onReadable();
    void onTimer();
    void drainEvents();
    void dispatch(const xcb_generic_event_t& event);
    void afterEvents();
    void paintNow();
    bool viewable() const;
    void stopTimer();
    void loseCapture();
    void loseConnection();
    void loseWindow();
    // After the connection or the window went: everything shown ends, every call is void.
    void goQuiet();

    Editor& editor;
    EditorRunLoop* runLoop;
    std::unique_ptr<XConnection> x;
    xcb_window_t window = 0;
    xcb_window_t topLevel = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<BufferedWindow> buffer;
    HostTimer timer;
    HostFdWatch events;

    WindowCompanion* companion = nullptr;

    ClickTracker clicks;
    bool dirty = true;
    bool exposed = true;  // the window lost its pixels: the next paint shows all of them
    bool inHandler = false;
    bool wakePending = false;
    bool captured = false;
    bool trackingLeave = false;
    bool dead = false;
    bool counted = false;  // in the module's count of live windows
};

}  // namespace tarrabel
