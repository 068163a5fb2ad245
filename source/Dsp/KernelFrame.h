// The frame of the engine's block kernels for one instruction set `Arch`: the helpers that
// run steps across voices and lanes, a voice's work over a chunk, and the stages, each
// defined in the file of stages/ named after it. EngineKernels.h runs the stages in order.
// Included only by the kernel translation units (and the envelope curve, for the baseline):
// everything here is a template on `Arch`, so no code of one set is shared with the other.
// Real-time: no allocation, the scratch space is on the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <xsimd/xsimd.hpp>

#include "Core/Constants.h"
#include "Dsp/Engine.h"

namespace tarrabel {

template <class Arch>
struct Kernels {
    using Doubles = xsimd::batch<double, Arch>;
    static constexpr int width = static_cast<int>(Doubles::size);
    static constexpr int chunk = static_cast<int>(Engine::chunk);
    static constexpr int maxSteps = 2 * chunk;  // sub-steps of a chunk
    static constexpr int padded = maxSteps + width;
    // The recursive filters flush their states to 0 below the flush limit once every this
    // many steps, counted from the hit (a voice's) or the reset (the master chain's): between
    // flushes no state falls from the limit into subnormal numbers, and the count, not the
    // chunks, decides where they fall, so every span renders the same.
    static constexpr std::uint32_t flushSteps = 32;  // a power of two
    // body(k, flush) for k in [from, to) in order, `flush` a std::bool_constant: true where
    // the count `first` + k is a multiple of flushSteps. The steps between flushes run as a
    // loop of their own, with no test.
    template <class Body>
    [[gnu::always_inline]] static void eachFlushRun(std::uint32_t first, int from, int to,
                                                    Body&& body) noexcept {
        const std::uint32_t start = first + static_cast<std::uint32_t>(from);
        int next = from + static_cast<int>((flushSteps - start % flushSteps) % flushSteps);
        for (int k = from; k < to;) {
            const int until = next < to ? next : to;
#pragma GCC unroll 4
            for (; k < until; ++k) body(k, std::false_type{});
            if (k < to) body(k++, std::true_type{});
            next += static_cast<int>(flushSteps);
        }
    }
    template <class Body>
    [[gnu::always_inline]] static void eachFlushRun(std::uint32_t first, int n,
                                                    Body&& body) noexcept {
        eachFlushRun(first, 0, n, body);
    }

    static Doubles load(const double* p) noexcept { return Doubles::load_unaligned(p); }
    static void store(double* p, Doubles v) noexcept { v.store_unaligned(p); }
    static double flushed(double x) noexcept { return __builtin_fabs(x) < flushLimit ? 0.0 : x; }
    // a b + c, fused where the instruction set has it (the kernels are built without implicit
    // fusing, so that every step is computed the same way wherever it falls).
    static double mulAdd(double a, double b, double c) noexcept {
        if constexpr (std::is_same_v<Arch, xsimd::fma3<xsimd::avx2>>) {
            return __builtin_fma(a, b, c);
        } else {
            return a * b + c;
        }
    }
    // A one-pole lowpass's step y + (x - y) c as y (1 - c) + x c (`keep` = 1 - c): only one
    // fused step waits for the last state.
    static double onePole(double y, double x, double c, double keep) noexcept {
        return mulAdd(y, keep, x * c);
    }
    template <class B = Doubles>
    static B flushedBatch(B x) noexcept {
        // The comparison's mask cleared from x: no blend.
        const auto small = xsimd::abs(x) < B(flushLimit);
        return xsimd::bitwise_andnot(B(static_cast<typename B::register_type>(small)), x);
    }
    // Two voices as the lanes of a batch of two, where the full batch is wider.
    using Pair = xsimd::batch<double, std::conditional_t<width == 2, Arch, xsimd::sse4_2>>;
    // a b + c over a batch of either kind, fused exactly where mulAdd is, so that a step
    // computes the same in a batch of either width as on its own.
    template <class B>
    [[gnu::always_inline]] static B fusedMulAdd(B a, B b, B c) noexcept {
        if constexpr (std::is_same_v<B, Doubles> || width == 2) {
            return xsimd::fma(a, b, c);
        } else {
#if defined(__FMA__)
            return B(_mm_fmadd_pd(a, b, c));
#else
            return a * b + c;
#endif
        }
    }
    // rows[i] lane j into rows[j] lane i.
    [[gnu::always_inline]] static void transpose(Doubles* rows) noexcept {
        const Doubles a = xsimd::zip_lo(rows[0], rows[1]);
        const Doubles b = xsimd::zip_hi(rows[0], rows[1]);
        if constexpr (width == 2) {
            rows[0] = a;
            rows[1] = b;
        } else {
            static_assert(width == 4);
#if defined(__AVX__)
            // zip_lo and zip_hi work within each half of 256 bits.
            const Doubles c = xsimd::zip_lo(rows[2], rows[3]);
            const Doubles d = xsimd::zip_hi(rows[2], rows[3]);
            rows[0] = _mm256_permute2f128_pd(a, c, 0x20);
            rows[1] = _mm256_permute2f128_pd(b, d, 0x20);
            rows[2] = _mm256_permute2f128_pd(a, c, 0x31);
            rows[3] = _mm256_permute2f128_pd(b, d, 0x31);
#endif
        }
    }
    static void fill(double* p, int from, int to, double value) noexcept {
        for (int i = from; i < to; ++i) p[i] = value;
    }

    // One voice's work over a chunk: its steps and the values each stage hands on.
    struct VoiceWork {
        KickVoice* voice;
        double* out;
        int steps;                 // asked for
        int begin;                 // first step past the start delay
        int end;                   // steps that sound end here (the voice ended, or all were asked)
        double elapsed[padded];    // s since the start delay ended
        double frequency[padded];  // Hz
        double phase[padded];      // before the step, cycles
        double band[padded];       // click band before its envelope
        double driven[padded];     // drive output
        double fadeGain[padded];   // end fade, 1 before it
        int clicked;               // steps before this one carry the click
        std::uint32_t firstStep;   // the voice's steps since the hit at the chunk's first
        bool silent;               // the voice was not active: `out` is left as it was
        bool fading;               // some step is in the end fade (elsewhere fadeGain is exactly 1)
    };

    // Runs body(s, v) for the steps s in [from[v], to[v]) of each of N voices, step by step
    // across the voices; the steps all voices share go without a test per voice, and when
    // the voices fill whole batches, through group<B>(g, begin, end): voices g .. g + lanes
    // of B - 1 as the lanes of one batch B (Doubles, or Pair for two voices where Doubles is
    // wider). Both compute every step the same way.
    template <int N, class Body, class Group>
    [[gnu::always_inline]] static void eachStep(const int* from, const int* to, Body&& body,
                                                Group&& group) noexcept {
        int first = maxSteps, last = 0, shared = 0, sharedEnd = maxSteps;
        for (int v = 0; v < N; ++v) {
            first = from[v] < first ? from[v] : first;
            last = to[v] > last ? to[v] : last;
            shared = from[v] > shared ? from[v] : shared;
            sharedEnd = to[v] < sharedEnd ? to[v] : sharedEnd;
        }
        if (shared > sharedEnd) shared = sharedEnd = last;
        auto checked = [&](int begin, int end) {
            for (int s = begin; s < end; ++s)
                for (int v = 0; v < N; ++v)
                    if (s >= from[v] && s < to[v]) body(s, v);
        };
        checked(first, shared);
        if constexpr (N % width == 0) {
            if (shared < sharedEnd) {
                for (int g = 0; g < N; g += width)
                    group.template operator()<Doubles>(g, shared, sharedEnd);
            }
        } else if constexpr (N % 2 == 0) {
            if (shared < sharedEnd) {
                for (int g = 0; g < N; g += 2)
                    group.template operator()<Pair>(g, shared, sharedEnd);
            }
        } else {
#pragma GCC unroll 4
            for (int s = shared; s < sharedEnd; ++s)
                for (int v = 0; v < N; ++v) body(s, v);
        }
        checked(sharedEnd, last);
    }
    template <int N, class Body>
    [[gnu::always_inline]] static void eachStep(const int* from, const int* to,
                                                Body&& body) noexcept {
        eachStep<N>(from, to, body, []<class B>(int, int, int) {});
    }
    // f(std::true_type{}) or f(std::false_type{}) as `flag` says: a loop for each.
    template <class F>
    [[gnu::always_inline]] static void withFlag(bool flag, F&& f) noexcept {
        if (flag) {
            f(std::true_type{});
        } else {
            f(std::false_type{});
        }
    }
    // f.operator()<count>() for a count of voices from 1 to 4; nothing for 0.
    template <class F>
    [[gnu::always_inline]] static void withCount(int count, F&& f) noexcept {
        switch (count) {
            case 1:
                f.template operator()<1>();
                break;
            case 2:
                f.template operator()<2>();
                break;
            case 3:
                f.template operator()<3>();
                break;
            case 4:
                f.template operator()<4>();
                break;
            default:
                break;
        }
    }
    // A batch of value(j) for the lanes j.
    template <class B = Doubles, class F>
    [[gnu::always_inline]] static B lanes(F&& value) noexcept {
        double v[B::size];
        for (int j = 0; j < static_cast<int>(B::size); ++j) v[j] = value(j);
        return B::load_unaligned(v);
    }
    // to(j, lane j of x) for the lanes j.
    template <class B, class F>
    [[gnu::always_inline]] static void eachLane(B x, F&& to) noexcept {
        double v[B::size];
        x.store_unaligned(v);
        for (int j = 0; j < static_cast<int>(B::size); ++j) to(j, v[j]);
    }
    template <int N, class Body, class Group>
    [[gnu::always_inline]] static void eachStep(VoiceWork* const* w, Body&& body,
                                                Group&& group) noexcept {
        int from[N], to[N];
        for (int v = 0; v < N; ++v) {
            from[v] = w[v]->begin;
            to[v] = w[v]->end;
        }
        eachStep<N>(from, to, body, group);
    }

    // --- the voices' stages; the sequential filters run N voices side by side, so that
    // their chains of dependent steps overlap (the clocks and phases, short chains, voice by
    // voice) ---
    // stages/Clocks.h: each voice's time since its start delay, and where it ends.
    template <int N>
    static void clocks(VoiceWork* const* w) noexcept;
    // stages/RunningExponentialChunk.h: a voice's running exponential at the steps [from, to) of
    // the chunk with clock readings t, into out (room for whole batches past `to`).
    static void runningExponential(RunningExponential& e, const double* t, int from, int to,
                                   double* out) noexcept;
    // stages/PitchSweep.h: the frequency of each step.
    static void pitchSweep(VoiceWork& w) noexcept;
    // stages/Oscillator.h: the phase of each step.
    template <int N>
    static void phases(VoiceWork* const* w) noexcept;
    // stages/Click.h: the click's band-filtered noise, until the click has ended.
    template <int N>
    static void clickNoise(VoiceWork* const* w) noexcept;
    // stages/Drive.h: envelope times waveform, plus the click, through the layer's drive.
    template <int wave>
    static void drive(VoiceWork& w) noexcept;
    // stages/ToneFilter.h: the layer's two-pole tone filter, gain and end fade.
    template <int N>
    static void toneFilter(VoiceWork* const* w) noexcept;

    // --- the master chain's stages, over one chunk of n output samples (2 n steps) ---
    // stages/Smoothers.h: the layer levels, output gain and rumble mix per output sample.
    static void smoothers(EngineState& e, int n, double (*levels)[chunk], double* outputGain,
                          double* mix) noexcept;
    // stages/LayerMix.h: both layers' voices and tails at their levels, summed into x.
    static void layerMix(EngineState& e, int steps, const double (*levels)[chunk],
                         double* x) noexcept;
    // stages/Crusher.h: the bit crusher over x.
    static void crusher(const EngineState& e, double* x, int steps) noexcept;
    // stages/MasterDrive.h: the master drive over x.
    static void masterDrive(const EngineState& e, double* x, int steps) noexcept;
    // stages/MasterTone.h: the two-pole master tone, the two sub-steps averaged into dry.
    static void masterTone(EngineState& e, const double* x, int n, double* dry) noexcept;
    // stages/Rumble.h: the ducking clock, the combs with their filters, the saturator and
    // the ducking; false when none of the rumble is mixed in (`ducked` then unset).
    static bool combsMayRest(const EngineState& e, const double* x, int steps) noexcept;
    static void duckingClock(EngineState& e, int n, double* since) noexcept;
    static void combLines(EngineState& e, const CombLines& lines, const double* dry, int n,
                          double* combSum) noexcept;
    static void combs(EngineState& e, const CombLines& lines, const double* dry, int n, bool rest,
                      double* saturated) noexcept;
    static bool ducking(const EngineState& e, int n, const double* mix, double* since,
                        double* saturated, double* ducked) noexcept;
    // stages/Output.h: the mix, DC blocker, output gain, soft clip and fade into out.
    static void output(EngineState& e, int n, const double* dry, const double* mix,
                       const double* ducked, bool wet, double* outputGain, double* out) noexcept;

    // --- EngineKernels.h: the stages in order ---
    template <int N>
    static void renderVoicesOf(VoiceWork* const* w, double rate) noexcept;
    static void renderVoices(VoiceWork* work, int count, double rate) noexcept;

    static void renderVoice(KickVoice& voice, double rate, double* out, int count) noexcept;
    static void renderChunk(EngineState& e, const CombLines& lines, double* out,
                            std::size_t count) noexcept;
    static void evaluate(MathFunction f, const double* in, const double* in2, double* out,
                         double* out2, std::size_t count) noexcept;
};

}  // namespace tarrabel
