// The texts of --list-params (the parameter table) and --list-presets (the presets in
// the order the editor's arrows step through them). The tool's main thread.
#pragma once

#include <string>

namespace tarrabel {

// One line per parameter: index, name, unit, range, default (plain, as shown, and
// normalized, the form --set takes), scale and step count, under a heading line.
std::string parameterList();

// The 20 factory presets, each with the number --preset takes, then the user presets
// found in the user preset folder, each with the path --preset-file takes and the name
// stored in it (or "damaged: " and why the editor could not load it); one a line, the
// two fields separated by a tab. A folder that does not exist holds no presets; any
// other trouble with it is put in `error`, the presets found still listed.
std::string presetList(std::string& error);

}  // namespace tarrabel
