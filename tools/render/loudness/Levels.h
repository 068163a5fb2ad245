// The gain that brings renders to the level asked for: a peak in dBFS or an integrated
// loudness in LUFS. Given the measures of all files of one sound, it is one gain for
// the set, set by the loudest, so the files keep their level differences. Pure; the
// tool's main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "options/RenderJob.h"

namespace tarrabel {

struct LevelTarget {
    std::optional<double> peakDb;  // dBFS
    std::optional<double> lufs;    // integrated loudness
    bool any() const { return peakDb || lufs; }
};

// What a first pass over a render found.
struct RenderMeasure {
    std::int64_t frames = 0;
    bool endsQuiet = false;
    double peak = 0.0;               // linear, of the samples kept
    std::optional<double> loudness;  // LUFS of the samples kept
};

// The gain for `measures`; false with `error` set when the set is silent, below the
// loudness gate, or would clip an integer format. `what` names the files in messages.
bool levelGain(const LevelTarget& target, SampleFormat format,
               const std::vector<RenderMeasure>& measures, const std::string& what, double& gain,
               std::string& error);

}  // namespace tarrabel
