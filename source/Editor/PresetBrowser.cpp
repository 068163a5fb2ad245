#include "Editor/Editor.h"
#include "Plugin/Controller.h"

namespace tarrabel {

// To be written.
bool Editor::presetFolder(std::filesystem::path&) { return false; }
void Editor::presetError(const std::string&) {}
void Editor::openPresetFolder() {}
void Editor::presetMenu() {}
void Editor::stepPreset(int) {}
void Editor::fileDialog(bool) {}
void Editor::loadFile(const std::filesystem::path&) {}

}  // namespace tarrabel
