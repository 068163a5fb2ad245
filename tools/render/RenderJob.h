// What one run of tarrabel-render is asked to do, as parsed from its command
// line: the sound (preset, preset file, parameter values), the hits and points to
// play, and where the result goes. A plain value; the tool's main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Plugin/Config.h"

namespace tarrabel {

enum class SampleFormat { f32, f64, s16, s24 };

// A normalized value given to a parameter before the first sample.
struct ParamSetting {
    unsigned index;  // 0..50
    double value;    // normalized, finite
};

// A note-on at `time` seconds; the note and velocity go to the plug-in unchanged,
// which ignores notes outside 0..127 and velocities that are not above 0.
struct Hit {
    double time;     // s, >= 0
    int note;        // fits a 16-bit MIDI pitch
    float velocity;  // a MIDI event carries 32 bits
};

// A parameter change at `time` seconds.
struct ParamPoint {
    double time;     // s, >= 0
    unsigned index;  // 0..50
    double value;    // normalized, finite
};

inline constexpr int defaultRate = 48000;
inline constexpr int minRate = static_cast<int>(minSampleRate);
inline constexpr int maxRate = static_cast<int>(maxSampleRate);
inline constexpr double defaultLength = 2.0;
inline constexpr int defaultBlock = 512;
inline constexpr int maxBlock = 1 << 20;

struct RenderJob {
    std::vector<ParamSetting> settings;  // applied in order, after any preset
    std::vector<Hit> hits{{0.0, 36, 1.0f}};
    std::vector<ParamPoint> points;
    int rate = defaultRate;         // Hz, minRate..maxRate
    double length = defaultLength;  // s
    SampleFormat format = SampleFormat::f32;
    std::filesystem::path output;            // empty: no single render
    std::filesystem::path module;            // empty: the default bundle
    int block = defaultBlock;                // 1..maxBlock
    std::optional<int> preset;               // factory preset 1..20 (the number a user sees)
    std::filesystem::path allPresetsFolder;  // empty: not asked for
    std::filesystem::path presetFile;        // empty: none
    std::filesystem::path savePreset;        // empty: none
    std::string presetName;                  // for savePreset
};

}  // namespace tarrabel
