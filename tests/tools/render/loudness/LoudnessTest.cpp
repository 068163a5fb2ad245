#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "loudness/Loudness.h"

namespace tarrabel {
namespace {

// A 997 Hz sine at `dbfs` peak on every channel for `seconds`, measured in chunks.
std::optional<double> sineLoudness(double dbfs, double seconds, int channels, int rate) {
    LoudnessMeter meter(rate, channels);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    std::vector<double> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = amplitude * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate);
    }
    for (std::size_t at = 0; at < frames; at += 4096) {
        const std::size_t count = std::min<std::size_t>(4096, frames - at);
        meter.add(samples.data() + at, samples.data() + at, count);
    }
    return meter.integrated();
}

TEST(Loudness, ASineReadsAsTheStandardSaysInOneChannelOrTwo) {
    if (!LoudnessMeter::available()) GTEST_SKIP() << "built without libebur128";
    // A full-scale 1 kHz sine on both channels of a stereo pair is 0 LUFS (within the
    // K-weighting's gain at 997 Hz); a mono file is heard on both speakers.
    struct Case {
        double dbfs, seconds;
        int channels, rate;
        double lufs;
    };
    const Case cases[] = {
        {-20.0, 2.0, 2, 48000, -20.0},
        {-20.0, 2.0, 1, 48000, -20.0},
        {-6.0, 1.0, 2, 44100, -6.0},
        // Shorter than one 0.4 s block: measured as if silence filled it.
        {-20.0, 0.2, 2, 48000, -20.0 + 10.0 * std::log10(0.5)},
    };
    for (const Case& c : cases) {
        const auto lufs = sineLoudness(c.dbfs, c.seconds, c.channels, c.rate);
        ASSERT_TRUE(lufs.has_value());
        EXPECT_NEAR(*lufs, c.lufs, 0.1) << c.dbfs << " dBFS, " << c.seconds << " s x" << c.channels;
    }
}

TEST(Loudness, SilenceHasNoLoudness) {
    if (!LoudnessMeter::available()) GTEST_SKIP() << "built without libebur128";
    LoudnessMeter meter(48000, 2);
    const std::vector<double> zeros(48000, 0.0);
    meter.add(zeros.data(), zeros.data(), zeros.size());
    EXPECT_FALSE(meter.integrated().has_value());
}

}  // namespace
}  // namespace tarrabel
