// Writes the plug-in's factory presets as VST 3 preset files, each saved the way a DAW saves
// a preset: a fresh instance of the module loads the factory preset through its controller,
// one block carries the edits to the processor, and both states go into a file named after
// the controller's title. The tool's main thread (the instances' one host thread).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Module.h"

namespace tarrabel {

// The musical category that every factory preset's meta information gives.
inline constexpr const char* factoryPresetCategory = "Drum";

struct ExportedPreset {
    std::string name;  // the controller's title for the preset
    std::filesystem::path file;
};

// Every factory preset the controller offers, as "<title>.vstpreset" in `folder` (made if
// missing; same-named files are replaced). False with a message when the module cannot be
// driven, offers no preset, or a title cannot be a file name on every platform.
bool exportFactoryPresets(const std::shared_ptr<Module>& module,
                          const std::filesystem::path& folder, std::vector<ExportedPreset>& written,
                          std::string& error);

// `title` + ".vstpreset" if the title is a file name on Windows and Linux alike, else empty.
std::filesystem::path presetFileName(const std::string& title);

}  // namespace tarrabel
