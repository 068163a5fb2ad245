// The Linux editor platform: X11 windows embedded in the host's window ("X11EmbedWindowID"),
// with the editor's own menus and messages and the desktop's dialogs over them (X11Desktop).
// Nothing here touches X until a view is attached, so the module loads without a display.
#include <memory>
#include <utility>

#include "Editor/EditorPlatform.h"
#include "Editor/Linux/X11Desktop.h"
#include "Editor/Linux/X11EditorWindow.h"

namespace tarrabel {

EditorPlatform nativeEditorPlatform() {
    EditorPlatform platform;
    platform.type = "X11EmbedWindowID";
    platform.open = [](Editor& editor, void* parent, EditorRunLoop* runLoop, int width,
                       int height) -> NativeParts {
        std::unique_ptr<X11EditorWindow> window =
            X11EditorWindow::open(editor, parent, runLoop, width, height);
        if (!window) return {};
        auto desktop = std::make_unique<X11Desktop>(editor, *window);
        return {std::move(window), std::move(desktop)};
    };
    return platform;
}

// cairo and Pango need no start-up.
std::uintptr_t startGraphics() { return 0; }
void stopGraphics(std::uintptr_t) {}

}  // namespace tarrabel
