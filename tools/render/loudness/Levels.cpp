/*
 * Reduces the measures of a set to its highest peak, true peak and loudness, derives one gain from
 * them and tests the scaled set against clipping and the true-peak ceiling. A peak target takes a
 * single division, while a loudness target is corrected in rounds through the loudnessAt callback.
 * The gain is written before the last tests, so it counts only when levelGain returns true.
 */
#include "loudness/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarrabel {
namespace {

// Rounds of measuring the scaled renders; each brings the loudness closer unless a
// measuring block crosses the gate, which a few more rounds settle.
constexpr int maxLoudnessRounds = 12;
// The loudness aimed at: well inside the tolerance, so rounding never shows.
constexpr double loudnessAim = 0.005;  // LU

// Amplitude decibels: 20 dB is a factor of 10, and -6.02 dB about 0.5.
double gainFor(double db) { return std::pow(10.0, db / 20.0); }

// The loudest of the set at `gain`.
std::optional<double> loudestAt(const std::vector<RenderMeasure>& measures,
                                const LoudnessAt& loudnessAt, double gain) {
    // Stays empty when no file has a loudness at this gain; files without one are passed over.
    std::optional<double> loudest;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        const std::optional<double> l = loudnessAt(i, gain);
        if (l) loudest = std::max(loudest.value_or(*l), *l);
    }
    return loudest;
}

}  // namespace

std::string decibelText(double linear) {
    // 1.0 gives "+0.00" and 0.5 gives "-6.02". The level has to be above zero, which the silence
    // test ensures for the calls in levelGain.
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", 20.0 * std::log10(linear));
    return text;
}

bool levelGain(const LevelTarget& target, SampleFormat format,
               const std::vector<RenderMeasure>& measures, const std::string& what, double& gain,
               std::string& error, const LoudnessAt& loudnessAt) {
    double peak = 0.0;
    std::optional<double> truePeak;
    std::optional<double> loudest;
    for (const RenderMeasure& m : measures) {
        peak = std::max(peak, m.peak);
        if (m.truePeak) truePeak = std::max(truePeak.value_or(*m.truePeak), *m.truePeak);
        if (m.loudness) loudest = std::max(loudest.value_or(m.loudness.value()), *m.loudness);
    }
    gain = 1.0;
    // Also keeps the division by peak below from meeting zero. An empty list of measures leaves
    // peak at 0 and ends here.
    if (!(peak >= quietLevel)) {
        error = "cannot normalize " + what + ": the render is silent (its peak is below -120 dBFS)";
        return false;
    }
    // The option as the user typed it, to open the messages below. A peak target wins when both
    // are set, here and in the branches that follow.
    const std::string option = target.peakDb
                                   ? "--normalize " + shortestText(*target.peakDb)
                                   : "--loudness " + shortestText(target.lufs.value_or(0.0));
    if (target.peakDb) {
        // A peak of 0.25 with a target of -6 dBFS (0.501) gives a gain of about 2.005.
        gain = gainFor(*target.peakDb) / peak;
    } else if (target.lufs) {
        if (!loudest) {
            error = "cannot set the loudness of " + what +
                    ": it is below the -70 LUFS gate of the measure";
            return false;
        }
        // The first estimate treats loudness as following the gain exactly: from -20 to -14 LUFS
        // is +6 dB, a factor of about 1.995.
        gain = gainFor(*target.lufs - *loudest);
        std::optional<double> reached = loudest;
        for (int round = 0; loudnessAt && round < maxLoudnessRounds; ++round) {
            reached = loudestAt(measures, loudnessAt, gain);
            // Without any loudness there is no distance to correct by, so the rounds end and the
            // test below reports it.
            if (!reached || std::abs(*reached - *target.lufs) <= loudnessAim) break;
            // The remaining distance is multiplied onto the gain: 0.3 LU too quiet raises it by a
            // factor of about 1.035.
            gain *= gainFor(*target.lufs - *reached);
        }
        if (!reached || std::abs(*reached - *target.lufs) > loudnessTolerance) {
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.2f LUFS", reached.value_or(-70.0));
            error = option + ": " + what + " reach " + (reached ? figure : "no loudness") +
                    " at best, as the measure's -70 LUFS gate lets more or less of the tail "
                    "in with the level; give another loudness";
            return false;
        }
    } else {
        // No level was asked for: the gain stays 1 and neither limit is tested.
        return true;
    }
    // Integer samples end at full scale, while float formats can hold peaks above 1.0. A peak of
    // exactly 1.0 passes.
    const bool integer = format == SampleFormat::s16 || format == SampleFormat::s24;
    if (integer && peak * gain > 1.0) {
        error = option + ": " + what + " would clip (its peak would reach " +
                decibelText(peak * gain) + " dBFS): give a lower " +
                (target.peakDb ? "level" : "loudness") + " or a float --format";
        return false;
    }
    // The factor leaves about 0.00001 dB of slack, so a true peak that lands on the ceiling is not
    // refused over rounding.
    if (target.truePeakDb && truePeak &&
        *truePeak * gain > gainFor(*target.truePeakDb) * 1.000001) {
        error = option + ": the true peak of " + what + " would reach " +
                decibelText(*truePeak * gain) + " dBTP, above --true-peak " +
                shortestText(*target.truePeakDb) + ": give a lower " +
                (target.peakDb ? "level" : "loudness") + " or a higher ceiling";
        return false;
    }
    return true;
}

}  // namespace tarrabel
