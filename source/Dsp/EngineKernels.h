// The engine's block rendering for one instruction set `Arch`: a chunk of output samples
// at a time, each stage (stages/, one file each) over the whole chunk, the recursive filters
// in plain loops and everything else (envelopes, sweeps, oscillators, saturators) in batches
// of steps. Included only by the kernel translation units, each compiled for its own
// instruction set. Real-time: no allocation, the scratch space is on the stack.
#pragma once

#include <cstddef>

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"
#include "Dsp/stages/Click.h"
#include "Dsp/stages/Clocks.h"
#include "Dsp/stages/Crusher.h"
#include "Dsp/stages/Drive.h"
#include "Dsp/stages/LayerMix.h"
#include "Dsp/stages/MasterDrive.h"
#include "Dsp/stages/MasterTone.h"
#include "Dsp/stages/Oscillator.h"
#include "Dsp/stages/Output.h"
#include "Dsp/stages/PitchSweep.h"
#include "Dsp/stages/Rumble.h"
#include "Dsp/stages/RunningExponentialChunk.h"
#include "Dsp/stages/Smoothers.h"
#include "Dsp/stages/ToneFilter.h"

namespace tarrabel {

// A voice: clocks, pitch sweep, phases and click, drive, tone filter.
template <class Arch>
template <int N>
void Kernels<Arch>::renderVoicesOf(VoiceWork* const* w, double rate) noexcept {
    for (int v = 0; v < N; ++v) {
        if (rate != w[v]->voice->cachedRate) w[v]->voice->setRate(rate);
    }
    clocks<N>(w);
    // Only voices past their start delay go on.
    VoiceWork* sounding[N];
    int count = 0;
    for (int v = 0; v < N; ++v)
        if (w[v]->begin < w[v]->end) sounding[count++] = w[v];
    for (int v = 0; v < count; ++v) pitchSweep(*sounding[v]);
    withCount(count, [&]<int M>() {
        phases<M>(sounding);
        clickNoise<M>(sounding);
    });
    for (int v = 0; v < count; ++v) {
        switch (sounding[v]->voice->waveform) {
            case sineWave:
                drive<sineWave>(*sounding[v]);
                break;
            case triangleWave:
                drive<triangleWave>(*sounding[v]);
                break;
            case squareWave:
                drive<squareWave>(*sounding[v]);
                break;
            default:
                drive<sawWave>(*sounding[v]);
                break;
        }
    }
    withCount(count, [&]<int M>() { toneFilter<M>(sounding); });
}

template <class Arch>
void Kernels<Arch>::renderVoices(VoiceWork* work, int count, double rate) noexcept {
    VoiceWork* active[4];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        VoiceWork& w = work[i];
        w.silent = !w.voice->active;
        if (w.silent) {
            w.begin = w.end = 0;
        } else {
            active[n++] = &w;
        }
    }
    withCount(n, [&]<int M>() { renderVoicesOf<M>(active, rate); });
}

template <class Arch>
void Kernels<Arch>::renderVoice(KickVoice& voice, double rate, double* out, int count) noexcept {
    VoiceWork w;
    while (count > 0) {
        w.voice = &voice;
        w.out = out;
        w.steps = count < maxSteps ? count : maxSteps;
        renderVoices(&w, 1, rate);
        if (w.silent) fill(out, 0, w.steps, 0.0);
        out += w.steps;
        count -= w.steps;
    }
}

// The master chain, after the voices: crusher, master drive, master tone, rumble, output.
template <class Arch>
void Kernels<Arch>::renderChunk(EngineState& e, const CombLines& lines, double* out,
                                std::size_t count) noexcept {
    const int n = static_cast<int>(count);
    const int steps = 2 * n;

    double levels[2][chunk];
    double outputGain[chunk + width];
    double mix[chunk + width];
    smoothers(e, n, levels, outputGain, mix);

    double x[padded];
    layerMix(e, steps, levels, x);
    crusher(e, x, steps);
    masterDrive(e, x, steps);

    const bool combsRest = combsMayRest(e, x, steps);
    double dry[chunk];
    masterTone(e, x, n, dry);
    double since[chunk + width];
    duckingClock(e, n, since);
    double saturated[chunk + width];
    combs(e, lines, dry, n, combsRest, saturated);
    double ducked[chunk + width];
    const bool wet = ducking(e, n, mix, since, saturated, ducked);

    output(e, n, dry, mix, ducked, wet, outputGain, out);
    e.flushClock += static_cast<std::uint32_t>(n);

    if (e.quiet()) e.idle = true;
}

template <class Arch>
void Kernels<Arch>::evaluate(MathFunction f, const double* in, const double* in2, double* out,
                             double* out2, std::size_t count) noexcept {
    for (std::size_t i = 0; i + width <= count; i += width) {
        const Doubles x = load(in + i);
        switch (f) {
            case MathFunction::exp:
                store(out + i, fastmath::exp(x));
                break;
            case MathFunction::tanh:
                store(out + i, fastmath::tanh(x));
                break;
            case MathFunction::log:
                store(out + i, fastmath::log(x));
                break;
            case MathFunction::pow:
                store(out + i, fastmath::pow(x, load(in2 + i)));
                break;
            case MathFunction::sin2Pi:
                store(out + i, fastmath::sin2Pi(x));
                break;
            case MathFunction::sinCos2Pi: {
                Doubles s, c;
                fastmath::sinCos2Pi(x, s, c);
                store(out + i, s);
                store(out2 + i, c);
                break;
            }
        }
    }
}

// The kernel set of one instruction set, as constant data.
template <class Arch>
constexpr KernelSet kernelSetOf() {
    return KernelSet{&Kernels<Arch>::renderChunk, &Kernels<Arch>::renderVoice,
                     &Kernels<Arch>::evaluate, &Kernels<Arch>::runningExponential};
}

}  // namespace tarrabel
