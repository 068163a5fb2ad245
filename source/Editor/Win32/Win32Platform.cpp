// The editor's platform on Windows: child windows of type "HWND" (Win32Window) and one
// GDI+ session per editor. User-interface thread.
#include <windows.h>
// GDI+ needs the Windows types first.
#include <gdiplus.h>

#include "Editor/EditorWindow.h"
#include "Editor/LiveCounts.h"
#include "Editor/Win32/Win32Window.h"

namespace tarrabel {

EditorPlatform nativeEditorPlatform() {
    EditorPlatform platform;
    platform.type = "HWND";
    platform.open = [](Editor& editor, void* parent, Steinberg::IPlugFrame* /*frame*/, int width,
                       int height) -> std::unique_ptr<EditorWindow> {
        return Win32Window::open(editor, static_cast<HWND>(parent), width, height);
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
