/*
 * Measures the integrated loudness and true peak of a mono or stereo render with libebur128.
 * Samples go in through add() in as many calls as needed, and the figures are read afterwards;
 * integrated() may add silence to the meter, so it belongs after the last add(). Built without the
 * library, the same methods exist but return no figures, and available() tells the two builds
 * apart.
 */
#include "loudness/Loudness.h"

#include <algorithm>
#include <cmath>

#ifdef TARRABEL_HAVE_EBUR128
#include <ebur128.h>
#endif

namespace tarrabel {

constexpr double blockSeconds = 0.4;  // the measure's gating block

#ifdef TARRABEL_HAVE_EBUR128

struct LoudnessMeter::State {
    // Null when ebur128_init failed; add() then does nothing and both figures come back empty.
    ebur128_state* meter = nullptr;
};

LoudnessMeter::LoudnessMeter(int rate, int channels, bool truePeaks)
    : state(std::make_unique<State>()), rate(rate), channels(channels) {
    // True-peak measuring oversamples the signal, so it is switched on only when asked for.
    state->meter = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                                EBUR128_MODE_I | (truePeaks ? EBUR128_MODE_TRUE_PEAK : 0));
    if (state->meter != nullptr && channels == 1) {
        // Counts the single channel as if played from two speakers. Without it a mono file would
        // read about 3 LU quieter than the same signal in stereo.
        ebur128_set_channel(state->meter, 0, EBUR128_DUAL_MONO);
    }
}

LoudnessMeter::~LoudnessMeter() {
    if (state->meter != nullptr) ebur128_destroy(&state->meter);
}

bool LoudnessMeter::available() { return true; }

// `right` is read for two channels only. The interleaved buffer is a member, so later calls can
// reuse its memory.
void LoudnessMeter::add(const double* left, const double* right, std::size_t frames) {
    if (state->meter == nullptr || frames == 0) return;
    const auto width = static_cast<std::size_t>(channels);
    interleaved.resize(frames * width);
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[i * width] = left[i];
        if (width == 2) interleaved[i * width + 1] = right[i];
    }
    ebur128_add_frames_double(state->meter, interleaved.data(), frames);
    framesSeen += frames;
}

std::optional<double> LoudnessMeter::integrated() {
    if (state->meter == nullptr) return std::nullopt;
    const auto block = static_cast<std::size_t>(std::ceil(blockSeconds * rate));
    // The library needs one whole gating block to give a loudness, so a shorter render is filled
    // up with silence. At 48000 Hz a block is 19200 frames, and a hit of 4800 gets 14400 more.
    // add() counts them, so a second call adds none.
    if (framesSeen < block) {
        const std::vector<double> silence(block - framesSeen, 0.0);
        add(silence.data(), silence.data(), silence.size());
    }
    double lufs = 0.0;
    // The library reports minus infinity when no block passes the gate, which becomes "no
    // loudness" here.
    if (ebur128_loudness_global(state->meter, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
        return std::nullopt;
    }
    return lufs;
}

std::optional<double> LoudnessMeter::truePeak() const {
    // EBUR128_MODE_TRUE_PEAK is made of several bits, some shared with other modes, so the whole
    // mask is compared and not just tested for non-zero.
    if (state->meter == nullptr ||
        (state->meter->mode & EBUR128_MODE_TRUE_PEAK) != EBUR128_MODE_TRUE_PEAK) {
        return std::nullopt;
    }
    double most = 0.0;
    for (int c = 0; c < channels; ++c) {
        double peak = 0.0;
        if (ebur128_true_peak(state->meter, static_cast<unsigned>(c), &peak) != EBUR128_SUCCESS) {
            return std::nullopt;
        }
        // The higher channel counts, as a linear level and not in dB.
        most = std::max(most, peak);
    }
    return most;
}

#else

struct LoudnessMeter::State {};

LoudnessMeter::LoudnessMeter(int rate, int channels, bool) : rate(rate), channels(channels) {}
LoudnessMeter::~LoudnessMeter() = default;
bool LoudnessMeter::available() { return false; }
void LoudnessMeter::add(const double*, const double*, std::size_t frames) { framesSeen += frames; }
std::optional<double> LoudnessMeter::integrated() { return std::nullopt; }
std::optional<double> LoudnessMeter::truePeak() const { return std::nullopt; }

#endif

}  // namespace tarrabel
