// What a back end must draw and track for the editor: one native child window per attached
// view, with its change-poll timer, invalidation, resizing, mouse capture and leave
// tracking. What the editor asks of the desktop instead (menus, dialogs, messages, the file
// browser) is EditorDesktop's. Each platform has one implementation (Win32/, Linux/); tests
// use a scripted one. Every call happens on the host's user-interface thread.
#pragma once

namespace tarrabel {

// The native window of one attached editor. Destroying it destroys the window and its
// timer.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;

    // Repaint the whole client area soon, without erasing it first.
    virtual void invalidate() = 0;
    // New client size in device pixels.
    virtual void resize(int width, int height) = 0;
    // Mouse capture for a drag; losing it reaches Editor::onCaptureLost.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Ask for one Editor::onMouseLeave when the pointer next leaves the window.
    virtual void trackMouseLeave() = 0;
};

}  // namespace tarrabel
