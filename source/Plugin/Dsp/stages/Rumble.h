// The rumble: four damped combs fed with the dry signal, their sum through a lowpass at
// the rumble tone, a 30 Hz highpass and a saturator, ducked under each hit (the ducking
// clock counts the time since the last hit). The combs rest while their lines hold zeros
// and nothing comes in. Sequential, sample by sample, except the saturator and the
// ducking. Real-time.
#pragma once

#include "Plugin/Dsp/FastMath.h"
#include "Plugin/Dsp/KernelFrame.h"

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
    for (int k = 0; k < n; ++k) {
        sinceHit += step;
        since[k] = sinceHit;
    }
    e.sinceHit = sinceHit;
}

template <class Arch>
void Kernels<Arch>::combs(EngineState& e, const CombLines& lines, const double* dry, int n,
                          bool rest, double* saturated) noexcept {
    double rumbleLow = e.rumbleLow;
    double rumbleHigh = e.rumbleHigh;
    const double damping = e.damping;
    const double highpass = e.highpass;
    std::size_t quietSamples = e.combQuietSamples;
    // The combs' state in locals: the compiler need not fear that writing a line changes it.
    double* line[4];
    std::size_t length[4], index[4];
    double low[4], feedback[4];
    const Doubles damp(damping);
    for (int i = 0; i < 4; ++i) {
        line[i] = lines.data[i];
        length[i] = lines.length[i];
        index[i] = e.combIndex[i];
        low[i] = e.combLow[i];
        feedback[i] = e.combFeedback[i];
    }
    for (int k = 0; k < n;) {
        // Up to the first line's end, the positions in the lines only move on.
        const int start = k;
        int until = n;
        if (!rest) {
            for (int i = 0; i < 4; ++i) {
                const int left = static_cast<int>(length[i] - index[i]);
                until = start + left < until ? start + left : until;
            }
        }
        for (; k < until; ++k) {
            const double input = 0.23 * dry[k];
            double combSum = 0.0;
            if (!rest) {
                const std::size_t moved = static_cast<std::size_t>(k - start);
                // The four combs side by side: read, damp, feed back, write.
                double read[4], written[4];
                for (int i = 0; i < 4; ++i) read[i] = line[i][index[i] + moved];
                for (int i = 0; i < 4; i += width) {
                    const Doubles r = load(read + i);
                    const Doubles l =
                        flushedBatch(xsimd::fma(r - load(low + i), damp, load(low + i)));
                    store(low + i, l);
                    store(written + i,
                          flushedBatch(xsimd::fma(l, load(feedback + i), Doubles(input))));
                }
                for (int i = 0; i < 4; ++i) line[i][index[i] + moved] = written[i];
                combSum = ((read[0] + read[1]) + read[2]) + read[3];
                if (input != 0.0) {
                    quietSamples = 0;
                } else {
                    bool sounding = false;
                    for (int i = 0; i < 4; ++i)
                        sounding = sounding || written[i] != 0.0 || low[i] != 0.0;
                    quietSamples = sounding ? 0 : quietSamples + 1;
                }
            }

            // The two filters after the combs flush every flushSteps samples; the combs' own
            // states every sample, as what they write stays in the lines.
            const bool flush = flushDue(e.flushClock, k);
            rumbleLow = mulAdd(combSum - rumbleLow, damping, rumbleLow);
            if (flush) rumbleLow = flushed(rumbleLow);
            const double h = mulAdd(rumbleLow - rumbleHigh, highpass, rumbleHigh);
            double in = 0.0;
            if (flush && __builtin_fabs(h) < flushLimit) {
                rumbleHigh = 0.0;
                in = rumbleLow * 1.8;
            } else {
                rumbleHigh = h;
                in = (rumbleLow - h) * 1.8;
            }
            saturated[k] = in;
        }
        if (!rest) {
            for (int i = 0; i < 4; ++i) {
                index[i] += static_cast<std::size_t>(until - start);
                if (index[i] == length[i]) index[i] = 0;
            }
        }
    }
    e.rumbleLow = rumbleLow;
    e.rumbleHigh = rumbleHigh;
    e.combQuietSamples = quietSamples;
    for (int i = 0; i < 4; ++i) {
        e.combIndex[i] = index[i];
        e.combLow[i] = low[i];
    }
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
