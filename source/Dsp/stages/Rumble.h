// The rumble: four damped combs fed with the dry signal, their sum through a lowpass at
// the rumble tone, a 30 Hz highpass and a saturator, ducked under each hit (the ducking
// clock counts the time since the last hit). The combs rest while their lines hold zeros
// and nothing comes in. Sequential, sample by sample, except the saturator and the
// ducking. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

namespace tarrabel {

// Lines of zeros, a settled damping filter and nothing coming in (x all 0 and the master
// tone settled, checked before the tone runs): the combs can rest for the chunk. (Running
// them would only rotate lines of zeros.)
template <class Arch>
bool Kernels<Arch>::combsMayRest(const EngineState& e, const double* x, int steps) noexcept {
    bool rest = e.combQuietSamples >= e.longestComb && e.masterTone1 == 0.0 && e.masterTone2 == 0.0;
    for (int s = 0; s < steps && rest; ++s) rest = x[s] == 0.0;
    return rest;
}

template <class Arch>
void Kernels<Arch>::duckingClock(EngineState& e, int n, double* since) noexcept {
    double sinceHit = e.sinceHit;
    const double step = e.outputStep;
#pragma GCC unroll 4
    for (int k = 0; k < n; ++k) {
        sinceHit += step;
        since[k] = sinceHit;
    }
    e.sinceHit = sinceHit;
}

// The four combs over n samples, their sum read before each sample's write into combSum.
// Between the lines' ends a tile of `width` samples of `width` lines at a time: each line's
// samples load as a batch and, turned into the lines side by side at each sample, go through
// the damping filters; the samples left before a line's end one at a time. Both compute
// every value the same way.
template <class Arch>
void Kernels<Arch>::combLines(EngineState& e, const CombLines& lines, const double* dry, int n,
                              double* combSum) noexcept {
    constexpr int groups = 4 / width;  // batches of lines side by side
    static_assert(groups * width == 4);
    double input[chunk + width];
    for (int k = 0; k < n; k += width) store(input + k, load(dry + k) * 0.23);
    std::size_t quietSamples = e.combQuietSamples;
    const Doubles damp(e.damping), keep(1.0 - e.damping);
    Doubles low[groups], feedback[groups];
    for (int g = 0; g < groups; ++g) {
        low[g] = load(e.combLow.data() + g * width);
        feedback[g] = load(e.combFeedback.data() + g * width);
    }
    // One sample's step of the combs side by side: read batches in, written batches out;
    // `sound` gathers every bit of what they hold. What they write stays in the lines, so it
    // is flushed every sample; their damping states, like the master chain's, every
    // flushSteps samples (off the states' chain of steps in between).
    auto step = [&](const Doubles* read, Doubles in, Doubles* written, Doubles& sound, bool flush) {
        for (int g = 0; g < groups; ++g) {
            low[g] = xsimd::fma(low[g], keep, read[g] * damp);
            if (flush) low[g] = flushedBatch(low[g]);
            written[g] = flushedBatch(xsimd::fma(low[g], feedback[g], in));
            sound = sound | low[g] | written[g];
        }
    };
    // A run of samples in which something sounded ends the combs' quiet.
    auto count = [&](Doubles sound, int samples) {
        quietSamples = xsimd::any(sound != Doubles(0.0)) ? 0 : quietSamples + samples;
    };
    std::size_t index[4];
    for (int i = 0; i < 4; ++i) index[i] = e.combIndex[i];
    // The chunk's samples where the master chain's flush clock is a multiple of flushSteps.
    int flushAt = static_cast<int>((flushSteps - e.flushClock % flushSteps) % flushSteps);
    for (int k = 0; k < n;) {
        // Up to the first line's end, the positions in the lines only move on: at[i][k] is
        // line i's for sample k.
        const int start = k;
        int until = n;
        double* at[4];
        for (int i = 0; i < 4; ++i) {
            const int left = static_cast<int>(lines.length[i] - index[i]);
            until = start + left < until ? start + left : until;
            at[i] = lines.data[i] + index[i] - start;
        }
        for (; k + width <= until; k += width) {
            Doubles tile[groups][width];  // [g][i]: line g width + i at samples k ..
            for (int g = 0; g < groups; ++g)
                for (int i = 0; i < width; ++i) tile[g][i] = load(at[g * width + i] + k);
            Doubles sum = tile[0][0];
            for (int i = 1; i < 4; ++i) sum = sum + tile[i / width][i % width];
            store(combSum + k, sum);
            for (int g = 0; g < groups; ++g) transpose(tile[g]);  // [g][j]: sample k + j
            Doubles sound = load(input + k);
            withFlag(flushAt < k + width, [&](auto flushing) {
                for (int j = 0; j < width; ++j) {
                    Doubles read[groups], written[groups];
                    for (int g = 0; g < groups; ++g) read[g] = tile[g][j];
                    step(read, Doubles(input[k + j]), written, sound, flushing && k + j == flushAt);
                    for (int g = 0; g < groups; ++g) tile[g][j] = written[g];
                }
            });
            for (int g = 0; g < groups; ++g) {
                transpose(tile[g]);
                for (int i = 0; i < width; ++i) store(at[g * width + i] + k, tile[g][i]);
            }
            count(sound, width);
            if (flushAt < k + width) flushAt += static_cast<int>(flushSteps);
        }
        for (; k < until; ++k) {
            double read[4], written[4];
            for (int i = 0; i < 4; ++i) read[i] = at[i][k];
            Doubles in[groups], out[groups];
            for (int g = 0; g < groups; ++g) in[g] = load(read + g * width);
            Doubles sound(input[k]);
            step(in, Doubles(input[k]), out, sound, k == flushAt);
            for (int g = 0; g < groups; ++g) store(written + g * width, out[g]);
            for (int i = 0; i < 4; ++i) at[i][k] = written[i];
            combSum[k] = ((read[0] + read[1]) + read[2]) + read[3];
            count(sound, 1);
            if (flushAt == k) flushAt += static_cast<int>(flushSteps);
        }
        for (int i = 0; i < 4; ++i) {
            index[i] += static_cast<std::size_t>(until - start);
            if (index[i] == lines.length[i]) index[i] = 0;
        }
    }
    e.combQuietSamples = quietSamples;
    for (int i = 0; i < 4; ++i) e.combIndex[i] = index[i];
    for (int g = 0; g < groups; ++g) store(e.combLow.data() + g * width, low[g]);
}

// The combs (resting, their sum is 0), then the lowpass at the rumble tone and the 30 Hz
// highpass, sample by sample.
template <class Arch>
void Kernels<Arch>::combs(EngineState& e, const CombLines& lines, const double* dry, int n,
                          bool rest, double* saturated) noexcept {
    double combSum[chunk + width];
    if (rest) {
        fill(combSum, 0, n, 0.0);
    } else {
        combLines(e, lines, dry, n, combSum);
    }
    double rumbleLow = e.rumbleLow;
    double rumbleHigh = e.rumbleHigh;
    const double damping = e.damping;
    const double highpass = e.highpass;
    const double keepLow = 1.0 - damping, keepHigh = 1.0 - highpass;
    // The two filters after the combs flush every flushSteps samples.
    eachFlushRun(e.flushClock, n, [&](int k, auto flush) {
        rumbleLow = onePole(rumbleLow, combSum[k], damping, keepLow);
        if (flush) rumbleLow = flushed(rumbleLow);
        const double h = onePole(rumbleHigh, rumbleLow, highpass, keepHigh);
        double in = 0.0;
        if (flush && __builtin_fabs(h) < flushLimit) {
            rumbleHigh = 0.0;
            in = rumbleLow * 1.8;
        } else {
            rumbleHigh = h;
            in = (rumbleLow - h) * 1.8;
        }
        saturated[k] = in;
    });
    e.rumbleLow = rumbleLow;
    e.rumbleHigh = rumbleHigh;
}

// The saturator and the ducking, where any of the rumble is mixed in.
template <class Arch>
bool Kernels<Arch>::ducking(const EngineState& e, int n, const double* mix, double* since,
                            double* saturated, double* ducked) noexcept {
    bool wet = e.rumbleMix != 0.0;  // a settled mix holds its value for the whole chunk
    if (e.rumbleMix != e.rumbleMixTarget || mix[0] != e.rumbleMix) {
        for (int k = 0; k < n && !wet; ++k) wet = mix[k] != 0.0;
    }
    if (!wet) return false;
    fill(since, n, n + width, 0.0);
    fill(saturated, n, n + width, 0.0);
    const double depth = 0.01 * e.plainValues[rumbleDuckingIndex];
    const Doubles duckDepth(depth);
    for (int k = 0; k < n; k += width) {
        const Doubles w = fastmath::tanh(load(saturated + k));
        const Doubles duck = depth == 0.0
                                 ? Doubles(1.0)
                                 : 1.0 - duckDepth * fastmath::exp(load(since + k) * (-1.0 / 0.14));
        store(ducked + k, w * duck);
    }
    return true;
}

}  // namespace tarrabel
