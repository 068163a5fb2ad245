// The file name the save dialog proposes for the current sound. Plain code for the preset
// browser (PresetBrowser.cpp), user-interface thread.
#pragma once

#include <string>

namespace tarrabel {

// The remembered user preset's name, else "My Tarrabel" when no factory preset matches
// (`factoryIndex` -1), else the factory preset's name; each control character and each
// character Windows refuses in file names becomes "-", runs of spaces become one and none
// is left at either end; ".tarrabel" is appended.
std::string proposedPresetFileName(const std::string& userName, int factoryIndex);

}  // namespace tarrabel
