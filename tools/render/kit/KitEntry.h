// One rendered file of a kit as the kit's description files list it (the manifest,
// the SFZ and DecentSampler mappings). A plain value; the tool's main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tarrabel {

struct KitEntry {
    std::filesystem::path file;
    std::string preset;               // the sound's name
    std::optional<int> presetNumber;  // factory preset 1..20
    int group = 0;                    // files of one sound share a group (a mapping)
    double velocity = 1.0;            // the hits' velocity as given, above 0 up to 1
    int note = 36;                    // the hits' MIDI note
    std::optional<double> pitchHz;    // the key heard (see KickKey)
    std::string key;                  // its name, "G#1"
    std::int64_t frames = 0;
    double seconds = 0.0;
    double peak = 0.0;               // linear; 0: silent
    std::optional<double> truePeak;  // linear, if measured
    std::optional<double> loudness;  // integrated LUFS, if measured
};

}  // namespace tarrabel
