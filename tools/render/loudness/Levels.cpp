#include "loudness/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarrabel {

bool levelGain(const LevelTarget& target, SampleFormat format,
               const std::vector<RenderMeasure>& measures, const std::string& what, double& gain,
               std::string& error) {
    double peak = 0.0;
    std::optional<double> loudest;
    for (const RenderMeasure& m : measures) {
        peak = std::max(peak, m.peak);
        if (m.loudness) loudest = std::max(loudest.value_or(m.loudness.value()), *m.loudness);
    }
    gain = 1.0;
    if (!(peak >= quietLevel)) {
        error = "cannot normalize " + what + ": the render is silent (its peak is below -120 dBFS)";
        return false;
    }
    if (target.peakDb) {
        gain = std::pow(10.0, *target.peakDb / 20.0) / peak;
        return true;
    }
    if (!target.lufs) return true;
    if (!loudest) {
        error =
            "cannot set the loudness of " + what + ": it is below the -70 LUFS gate of the measure";
        return false;
    }
    gain = std::pow(10.0, (*target.lufs - *loudest) / 20.0);
    const bool integer = format == SampleFormat::s16 || format == SampleFormat::s24;
    if (integer && peak * gain > 1.0) {
        char level[32];
        std::snprintf(level, sizeof level, "%+.2f", 20.0 * std::log10(peak * gain));
        error = "--loudness " + shortestText(*target.lufs) + ": " + what +
                " would clip (its peak would reach " + level +
                " dBFS): give a lower loudness or a float --format";
        return false;
    }
    return true;
}

}  // namespace tarrabel
