#include "Editor/Editor.h"
#include "Plugin/Controller.h"

namespace tarrabel {

// To be written.
void Editor::onMouseDown(int, int) {}
void Editor::onMouseMove(int, int, bool) {}
void Editor::onMouseUp() {}
void Editor::onDoubleClick(int, int) {}
void Editor::onWheel(int, int, int, bool) {}
void Editor::onCaptureLost() {}
void Editor::onMouseLeave() {}
int Editor::hit(int, int) const { return -1; }
void Editor::single(unsigned, double) {}
void Editor::choiceMenu(const Control&) {}

}  // namespace tarrabel
