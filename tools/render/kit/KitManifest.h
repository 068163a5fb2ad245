// The kit's manifest: one JSON object listing every file written, with the sound, the
// velocity and note it was played at, its length, peak and loudness, for scripts that
// sort, check or publish a sample pack. Pure; the tool's main thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kit/KitEntry.h"

namespace tarrabel {

struct ManifestHeader {
    std::string software;  // "tarrabel-render"
    std::string version;   // "1.0.0"
    int rate = 0;
    std::string format;  // "s24"
    int channels = 2;
    std::string type = "wav";  // "wav", "flac" or "aiff"
};

// Paths are relative to `folder` (the manifest's own), with '/' between names; a peak is
// in dBFS, a true peak in dBTP and a loudness in LUFS, null where a file is silent or was
// not measured.
std::string manifestText(const ManifestHeader& header, const std::vector<KitEntry>& files,
                         const std::filesystem::path& folder);

}  // namespace tarrabel
