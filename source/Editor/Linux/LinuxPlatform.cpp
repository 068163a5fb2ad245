// Linux has no native editor window yet: hosts show their own parameter view.
#include "Editor/EditorWindow.h"

namespace tarrabel {

EditorPlatform nativeEditorPlatform() { return {}; }
std::uintptr_t startGraphics() { return 0; }
void stopGraphics(std::uintptr_t) {}

}  // namespace tarrabel
