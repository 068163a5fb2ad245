// The preset browser's decisions as plain code: the pop-up preset menu with its command
// ids and the ring of factory and user presets that the arrows step through. The browser
// (PresetBrowser.cpp) calls them on the user-interface thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Editor/EditorDesktop.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel {

// Command ids of the preset menu; 0 also stands for a dismissed menu.
enum PresetCommand : int {
    noPresetCommand = 0,  // also the grayed placeholder of an empty user list
    saveAsCommand = 1,
    loadFileCommand = 2,
    openFolderCommand = 3,
    factoryCommandBase = 100,  // + factory preset index
    userCommandBase = 1000,    // + position in the listing
};

// The preset menu. `checkedFactory`: the factory preset to mark, -1 for none; a user
// entry is marked when its name equals `userName` byte for byte.
Menu presetMenuModel(int checkedFactory, const std::string& userName,
                     const std::vector<PresetFile>& entries);

// The ring position of the current preset: 20 + the first listed entry named `userName`
// when that is not empty, else `factoryIndex`; -1 when there is none.
int ringPosition(const std::string& userName, int factoryIndex,
                 const std::vector<PresetFile>& entries);

// `delta` places on from `position` around a ring of the factory presets and
// `userCount` user presets.
int ringStep(int position, int delta, std::size_t userCount);

// A menu item that sends `command` when chosen.
MenuItem commandItem(std::string text, int command, bool checked = false, bool grayed = false);

}  // namespace tarrabel
