// The editor's platform on Windows: child windows of type "HWND" (Win32Window) with the
// modal menus and dialogs over them (Win32Desktop), and one GDI+ session per editor.
// User-interface thread.
#include <windows.h>
// GDI+ needs the Windows types first.
#include <gdiplus.h>

#include <memory>
#include <utility>

#include "Editor/EditorPlatform.h"
#include "Editor/LiveCounts.h"
#include "Editor/Win32/Win32Desktop.h"
#include "Editor/Win32/Win32Window.h"

namespace tarrabel {

EditorPlatform nativeEditorPlatform() {
    EditorPlatform platform;
    platform.type = "HWND";
    platform.open = [](Editor& editor, void* parent, EditorRunLoop* /*runLoop*/, int width,
                       int height) -> NativeParts {
        std::unique_ptr<Win32Window> window =
            Win32Window::open(editor, static_cast<HWND>(parent), width, height);
        if (!window) return {};
        auto desktop = std::make_unique<Win32Desktop>(*window);
        return {std::move(window), std::move(desktop)};
    };
    return platform;
}

std::uintptr_t startGraphics() {
    const Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok || token == 0) return 0;
    ++liveCounts().graphicsSessions;
    return token;
}

void stopGraphics(std::uintptr_t token) {
    if (token == 0) return;
    Gdiplus::GdiplusShutdown(token);
    --liveCounts().graphicsSessions;
}

}  // namespace tarrabel
