// The kit as instruments for samplers: an SFZ file and a DecentSampler .dspreset, each
// mapping one sound's rendered notes and velocity layers (see KitMapping). The files
// play as rendered: no velocity scaling of the level, pitch following the keys only
// when the sound tracks them, and each hit played out after the key is let go. Pure;
// the tool's main thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kit/KitEntry.h"

namespace tarrabel {

struct SamplerKit {
    std::string name;              // the sound's name, as a comment or group name
    std::vector<KitEntry> files;   // one sound's files
    bool tracksKeys = false;       // the sound was rendered with key tracking on
    std::filesystem::path folder;  // where the mapping file goes: paths are relative
    std::string software;          // "tarrabel-render 1.0.0"
};

// The text of each file, or empty with `error` set (a name the format cannot hold, or
// files the mapping cannot tell apart).
std::string sfzText(const SamplerKit& kit, std::string& error);
std::string dsPresetText(const SamplerKit& kit, std::string& error);

// `file` relative to `folder`, with '/' between names, as both formats want it.
std::string samplePath(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace tarrabel
