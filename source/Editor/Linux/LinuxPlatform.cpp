// The Linux editor platform: X11 windows embedded in the host's window ("X11EmbedWindowID").
// Nothing here touches X until a view is attached, so the module loads without a display.
#include "Editor/EditorWindow.h"
#include "Editor/Linux/X11EditorWindow.h"

namespace tarrabel {

EditorPlatform nativeEditorPlatform() {
    EditorPlatform platform;
    platform.type = "X11EmbedWindowID";
    platform.open = &X11EditorWindow::open;
    return platform;
}

// cairo and Pango need no start-up.
std::uintptr_t startGraphics() { return 0; }
void stopGraphics(std::uintptr_t) {}

}  // namespace tarrabel
