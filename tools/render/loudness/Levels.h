// The gain that brings renders to the level asked for: a peak in dBFS or an integrated
// loudness in LUFS, under a true-peak ceiling when one is given. Given the measures of
// all files of one sound, it is one gain for the set, set by the loudest, so the files
// keep their level differences. The measure's absolute gate makes loudness not follow a
// gain exactly (more of a quiet tail passes it as the level rises), so a loudness gain is
// refined on the loudness measured at it. The tool's main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/RenderJob.h"

namespace tarrabel {

struct LevelTarget {
    std::optional<double> peakDb;      // dBFS
    std::optional<double> lufs;        // integrated loudness
    std::optional<double> truePeakDb;  // the ceiling, dBTP
    bool any() const { return peakDb || lufs; }
};

// How close a loudness gain brings the loudest file to its target.
inline constexpr double loudnessTolerance = 0.1;  // LU

// What a first pass over a render found.
struct RenderMeasure {
    std::int64_t frames = 0;
    bool endsQuiet = false;
    double peak = 0.0;               // linear, of the samples kept
    std::optional<double> loudness;  // LUFS of the samples kept
    std::optional<double> truePeak;  // linear, of the samples kept
};

// The loudness of file `index` of the set when scaled by `gain`.
using LoudnessAt = std::function<std::optional<double>(std::size_t index, double gain)>;

// The gain for `measures`; false with `error` set when the set is silent, below the
// loudness gate, would clip an integer format, would cross the true-peak ceiling, or
// its loudness cannot be brought within loudnessTolerance of the target. `what` names
// the files in messages. Without `loudnessAt` the gain follows the first measure alone.
bool levelGain(const LevelTarget& target, SampleFormat format,
               const std::vector<RenderMeasure>& measures, const std::string& what, double& gain,
               std::string& error, const LoudnessAt& loudnessAt = {});

// "+1.25" for a linear level, in dB with two decimals.
std::string decibelText(double linear);

}  // namespace tarrabel
