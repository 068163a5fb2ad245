// The editor's native child window on Windows: the "TarrabelEditorV1" window class, the
// message table that turns Win32 input into the Editor's on... calls, double-buffered
// painting through the GDI+ frame cache (only the pixels that changed are invalidated and
// redrawn), the 50 ms change-poll timer, mouse capture and leave tracking. Its menus and dialogs
// are Win32Desktop's. User-interface thread.
#pragma once

#include <windows.h>

#include <memory>

#include "Editor/EditorWindow.h"
#include "Editor/Win32/GdiplusFrameCache.h"

namespace tarrabel {

class Editor;

inline constexpr const wchar_t* editorWindowClass = L"TarrabelEditorV1";

class Win32Window final : public EditorWindow {
public:
    // The child window of `editor` in `parent` with its timer running, or null (nothing is
    // left behind then).
    static std::unique_ptr<Win32Window> open(Editor& editor, HWND parent, int width, int height);
    // Stops the timer and destroys the window; messages sent meanwhile no longer reach the
    // editor.
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void invalidate() override;
    void resize(int width, int height) override;
    void captureMouse() override;
    void releaseMouse() override;
    void trackMouseLeave() override;

    // The window, or null once it is gone (destroyed with its parent).
    HWND nativeHandle() const { return window; }

private:
    explicit Win32Window(Editor& editor) : editor(editor) {}
    static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    // The client area's size; false when it is empty.
    bool clientSize(int& width, int& height) const;
    // The window is gone (destroyed with its parent, or by this object): its timer with it.
    void forget();

    Editor& editor;
    HWND window = nullptr;
    bool timerRunning = false;
    GdiplusFrameCache cache;
};

}  // namespace tarrabel
