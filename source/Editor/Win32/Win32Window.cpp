#include "Editor/Win32/Win32Window.h"

#include <windowsx.h>

#include <algorithm>

#include "Editor/Editor.h"
#include "Editor/LiveCounts.h"
#include "Editor/Win32/GdiplusPainter.h"

namespace tarrabel {
namespace {

constexpr UINT_PTR pollTimer = 1;
constexpr UINT pollMilliseconds = 50;

// The module holding this code: the plug-in's DLL, or a test program linking the editor.
HINSTANCE codeModule() {
    static const HINSTANCE module = [] {
        HMODULE found = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&codeModule), &found);
        return found;
    }();
    return module;
}

// Registration fails harmlessly while a class of this module is still registered, so an
// earlier attach's class is reused.
void registerWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = codeModule();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = editorWindowClass;
    RegisterClassExW(&windowClass);
}

}  // namespace

std::unique_ptr<Win32Window> Win32Window::open(Editor& editor, HWND parent, int width, int height) {
    if (parent == nullptr || !IsWindow(parent)) return nullptr;
    registerWindowClass(&Win32Window::windowProcedure);
    std::unique_ptr<Win32Window> self(new Win32Window(editor));
    const HWND created = CreateWindowExW(
        0, editorWindowClass, L"Tarrabel", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
        std::max(width, 0), std::max(height, 0), parent, nullptr, codeModule(), self.get());
    if (created == nullptr) return nullptr;
    self->window = created;
    if (SetTimer(created, pollTimer, pollMilliseconds, nullptr) == 0) return nullptr;
    self->timerRunning = true;
    ++liveCounts().timers;
    return self;
}

Win32Window::~Win32Window() {
    if (window != nullptr) {
        const HWND closing = window;
        if (timerRunning) KillTimer(closing, pollTimer);
        forget();
        SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
        DestroyWindow(closing);
    }
    // The last window takes the class with it: a module loaded again later registers its own.
    if (liveCounts().windows.load() == 0) UnregisterClassW(editorWindowClass, codeModule());
}

void Win32Window::forget() {
    if (timerRunning) {
        timerRunning = false;
        --liveCounts().timers;
    }
    window = nullptr;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        if (self != nullptr) self->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        ++liveCounts().windows;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        --liveCounts().windows;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (self != nullptr) self->forget();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The object may be gone when this returns (a host that removes the view from inside a
    // menu's modal loop): nothing of it is touched afterwards.
    return self->handle(message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_TIMER:
            editor.poll();
            return 0;
        case WM_MOUSEMOVE:
            editor.onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                               GetKeyState(VK_SHIFT) < 0);
            return 0;
        case WM_LBUTTONDOWN:
            editor.onMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            editor.onMouseUp();
            return 0;
        case WM_LBUTTONDBLCLK:
            editor.onDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSEWHEEL: {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(window, &point);
            editor.onWheel(point.x, point.y, GET_WHEEL_DELTA_WPARAM(wParam),
                           (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0);
            return 0;
        }
        case WM_CAPTURECHANGED:
            editor.onCaptureLost();
            return 0;
        case WM_MOUSELEAVE:
            editor.onMouseLeave();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool Win32Window::clientSize(int& width, int& height) const {
    RECT client{};
    GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
    return width > 0 && height > 0;
}

void Win32Window::paint() {
    int width = 0;
    int height = 0;
    Frame frame;
    const std::vector<PixelBox>* changed = nullptr;
    if (clientSize(width, height)) {
        editor.paint(frame, width, height);
        const HDC windowDc = GetDC(window);
        changed = &cache.play(frame, width, height, windowDc);
        if (windowDc != nullptr) ReleaseDC(window, windowDc);
        // What changed since the last frame reaches the screen, whatever was invalidated.
        for (const PixelBox& box : *changed) {
            const RECT rect{box.left, box.top, box.right, box.bottom};
            InvalidateRect(window, &rect, FALSE);
        }
    }
    PAINTSTRUCT paintStruct;
    const HDC dc = BeginPaint(window, &paintStruct);
    if (dc != nullptr && width > 0 && height > 0) {
        if (cache.ready()) {
            // The update region: the boxes that changed and what the system asked for.
            const RECT& asked = paintStruct.rcPaint;
            BitBlt(dc, asked.left, asked.top, asked.right - asked.left, asked.bottom - asked.top,
                   cache.buffer().get(), asked.left, asked.top, SRCCOPY);
            for (const PixelBox& box : *changed) {
                BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top,
                       cache.buffer().get(), box.left, box.top, SRCCOPY);
            }
            ++liveCounts().framesPainted;
        } else {
            // No back buffer to keep: the whole frame through a bitmap of this paint.
            const HDC memory = CreateCompatibleDC(dc);
            const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
            if (memory != nullptr && bitmap != nullptr) {
                const HGDIOBJ previous = SelectObject(memory, bitmap);
                playFrame(memory, frame);
                BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
                SelectObject(memory, previous);
                ++liveCounts().framesPainted;
            }
            if (bitmap != nullptr) DeleteObject(bitmap);
            if (memory != nullptr) DeleteDC(memory);
        }
    }
    EndPaint(window, &paintStruct);
}

// The paint itself finds what changed since the frame shown and invalidates that: here one
// pixel is enough to have a frame painted (and counted) for the request.
void Win32Window::invalidate() {
    if (window == nullptr) return;
    const RECT pixel{0, 0, 1, 1};
    InvalidateRect(window, &pixel, FALSE);
}

void Win32Window::resize(int width, int height) {
    if (window == nullptr) return;
    SetWindowPos(window, nullptr, 0, 0, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void Win32Window::captureMouse() {
    if (window != nullptr) SetCapture(window);
}

void Win32Window::releaseMouse() {
    if (window != nullptr && GetCapture() == window) ReleaseCapture();
}

void Win32Window::trackMouseLeave() {
    if (window == nullptr) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = 0;
    TrackMouseEvent(&track);
}

}  // namespace tarrabel
