// The LV2 bundle's description, written from the parameter table and the factory presets
// at build time: the manifest, the plug-in with its ports, and the factory presets with
// their port values and state. Nothing of it is written by hand.
#pragma once

#include <string>

namespace tarrabel::lv2 {

// manifest.ttl: the plug-in in its binary `binaryName`, its editor in `editorBinaryName`
// (none when empty), and every factory preset.
std::string manifestTurtle(const std::string& binaryName, const std::string& editorBinaryName);
// Tarrabel.ttl: the plug-in's ports, features and extensions, and its editor when
// `withEditor`.
std::string pluginTurtle(bool withEditor);
// presets.ttl: the 20 factory presets.
std::string presetsTurtle();

// URI of factory preset `row` (0..19).
std::string presetUri(int row);

}  // namespace tarrabel::lv2
