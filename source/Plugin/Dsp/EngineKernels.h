// The engine's block rendering for one instruction set `Arch`: a chunk of output samples
// at a time, each stage over the whole chunk, the recursive filters in plain loops and
// everything else (envelopes, sweeps, oscillators, saturators) in batches of steps.
// Included only by the kernel translation units, each compiled for its own instruction
// set; everything here is a template on `Arch`, so no code of one set is shared with the
// other. Real-time: no allocation, the scratch space is on the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Plugin/Dsp/Engine.h"
#include "Plugin/Dsp/FastMath.h"
#include "Plugin/Dsp/stages/Crusher.h"
#include "Plugin/Dsp/stages/Oscillator.h"

namespace tarrabel {

// Renders an Engine's sound in pieces of at most 32 output samples, and single voices for
// renderVoice. renderChunk smooths the gains, hands up to four voices to renderVoices at twice the
// rate, sums the layers and takes the result through drive, tone, combs, ducking, DC blocker and
// clip. The voice stages pass their results on through VoiceWork: clocks finds which steps sound,
// then frequencies, phasesAndClick, shape and toneFilter fill in or use its arrays in that order.
// Filter and clock state is copied into locals for the loops and written back to the voices and
// the Engine at the end, so the next chunk continues without a seam.
template <class Arch>
struct Kernels {
    using Doubles = xsimd::batch<double, Arch>;
    static constexpr int width = static_cast<int>(Doubles::size);
    static constexpr int chunk = static_cast<int>(Engine::chunk);
    static constexpr int maxSteps = 2 * chunk;  // sub-steps of a chunk
    // Batches start at a voice's first sounding step, which need not be a multiple of width, so
    // the last one may run past the chunk. With width 4 and a start at step 3, the last batch
    // starts at 63 and touches 63 to 66; 64 + 4 entries hold that.
    static constexpr int padded = maxSteps + width;

    // Unaligned access is needed because the stages load from w.begin + i, which can be any step.
    static Doubles load(const double* p) noexcept { return Doubles::load_unaligned(p); }
    static void store(double* p, Doubles v) noexcept { v.store_unaligned(p); }
    // Snaps decaying filter state to exactly 0. Without it the state would creep down through ever
    // smaller values, and the tests for exact zeros, such as the one that lets the combs rest,
    // would be met much later or not at all.
    static double flushed(double x) noexcept { return __builtin_fabs(x) < 1e-18 ? 0.0 : x; }
    // a b + c, fused where the instruction set has it (the kernels are built without implicit
    // fusing, so that every step is computed the same way wherever it falls).
    static double mulAdd(double a, double b, double c) noexcept {
        // This must round as xsimd::fma does for the same Arch: a voice may take the scalar path
        // in one chunk and the batch path in the next, depending on how many voices sound.
        if constexpr (std::is_same_v<Arch, xsimd::fma3<xsimd::avx2>>) {
            return __builtin_fma(a, b, c);
        } else {
            return a * b + c;
        }
    }
    // Batch twin of flushed. The threshold must be the same in both, or the scalar and batch paths
    // would drift apart.
    static Doubles flushedBatch(Doubles x) noexcept {
        return xsimd::select(xsimd::abs(x) < Doubles(1e-18), Doubles(0.0), x);
    }
    static void fill(double* p, int from, int to, double value) noexcept {
        for (int i = from; i < to; ++i) p[i] = value;
    }

    // One voice's work over a chunk: its steps and the values each stage hands on.
    struct VoiceWork {
        KickVoice* voice;
        double* out;
        int steps;            // asked for
        int begin;            // first step past the start delay
        int end;              // steps that sound end here (the voice ended, or all were asked)
        double t[padded];     // s since the start delay ended
        double f[padded];     // Hz
        double p[padded];     // phase before the step, cycles
        double band[padded];  // click band before its envelope
        double x[padded];     // drive output
        double g[padded];     // end fade
        int clicked;          // steps before this one carry the click
        bool silent;          // the voice was not active: `out` is left as it was
    };

    // Runs body(s, v) for the steps s in [from[v], to[v]) of each of N voices, step by step
    // across the voices; the steps all voices share go without a test per voice, and when
    // the voices fill whole batches, through group(g, begin, end): voices g .. g + width - 1
    // as the lanes of one batch. Both compute every step the same way.
    template <int N, class Body, class Group>
    [[gnu::always_inline]] static void eachStep(const int* from, const int* to, Body&& body,
                                                Group&& group) noexcept {
        // For two voices with spans [0, 64) and [5, 40), first is 0, shared 5, sharedEnd 40 and
        // last 64: steps 0 to 4 and 40 to 63 are tested per voice, 5 to 39 run without tests. No
        // span may reach past maxSteps, the starting value of sharedEnd.
        int first = maxSteps, last = 0, shared = 0, sharedEnd = maxSteps;
        for (int v = 0; v < N; ++v) {
            first = from[v] < first ? from[v] : first;
            last = to[v] > last ? to[v] : last;
            shared = from[v] > shared ? from[v] : shared;
            sharedEnd = to[v] < sharedEnd ? to[v] : sharedEnd;
        }
        // Spans without a common step, such as [0, 10) and [50, 64), give shared 50 and sharedEnd
        // 10. Setting both to last sends the whole range through the first checked call and leaves
        // nothing for the other two parts; otherwise steps would run twice.
        if (shared > sharedEnd) shared = sharedEnd = last;
        auto checked = [&](int begin, int end) {
            for (int s = begin; s < end; ++s)
                for (int v = 0; v < N; ++v)
                    if (s >= from[v] && s < to[v]) body(s, v);
        };
        checked(first, shared);
        // With batches of 4 only four voices take the group path; with batches of 2, two or four
        // do. Other counts, such as one or three voices, go through body in the shared part too.
        if constexpr (N % width == 0) {
            if (shared < sharedEnd) {
                for (int g = 0; g < N; g += width) group(g, shared, sharedEnd);
            }
        } else {
            for (int s = shared; s < sharedEnd; ++s)
                for (int v = 0; v < N; ++v) body(s, v);
        }
        checked(sharedEnd, last);
    }
    template <int N, class Body>
    [[gnu::always_inline]] static void eachStep(const int* from, const int* to,
                                                Body&& body) noexcept {
        eachStep<N>(from, to, body, [](int, int, int) {});
    }
    // f.operator()<count>() for a count of voices from 1 to 4; nothing for 0.
    template <class F>
    [[gnu::always_inline]] static void withCount(int count, F&& f) noexcept {
        // Turns a run-time count into a template argument, so that the stages can size their local
        // arrays by it and settle the choice between scalar and batch code at compile time.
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
    template <class F>
    [[gnu::always_inline]] static Doubles lanes(F&& value) noexcept {
        // Gathers values that lie in different voices' arrays, which no single load could reach,
        // by way of a small array on the stack.
        double v[width];
        for (int j = 0; j < width; ++j) v[j] = value(j);
        return load(v);
    }
    // to(j, lane j of x) for the lanes j.
    template <class F>
    [[gnu::always_inline]] static void eachLane(Doubles x, F&& to) noexcept {
        double v[width];
        store(v, x);
        for (int j = 0; j < width; ++j) to(j, v[j]);
    }
    template <int N, class Body, class Group>
    [[gnu::always_inline]] static void eachStep(VoiceWork* const* w, Body&& body,
                                                Group&& group) noexcept {
        // Takes each voice's span from its VoiceWork, so clocks must have set begin and end before
        // a stage uses this form.
        int from[N], to[N];
        for (int v = 0; v < N; ++v) {
            from[v] = w[v]->begin;
            to[v] = w[v]->end;
        }
        eachStep<N>(from, to, body, group);
    }

    // The stages of the voices. The sequential ones run the voices side by side (N of
    // them), so that their chains of dependent steps overlap.
    template <int N>
    static void clocks(VoiceWork* const* w) noexcept;
    static void frequencies(VoiceWork& w) noexcept;
    template <int N>
    static void phasesAndClick(VoiceWork* const* w) noexcept;
    template <int wave>
    static void shape(VoiceWork& w) noexcept;
    template <int N>
    static void toneFilter(VoiceWork* const* w) noexcept;
    template <int N>
    static void renderVoicesOf(VoiceWork* const* w, double rate) noexcept;
    static void renderVoices(VoiceWork* work, int count, double rate) noexcept;

    static void renderVoice(KickVoice& voice, double rate, double* out, int count) noexcept;
    static void renderChunk(Engine& e, const CombLines& lines, double* out,
                            std::size_t count) noexcept;
    static void evaluate(MathFunction f, const double* in, const double* in2, double* out,
                         double* out2, std::size_t count) noexcept;
};

// Advances the voices' clocks and finds the span [begin, end) in which each one sounds. It also
// writes the zeros of `out` outside that span, so that toneFilter, the last stage, need only write
// inside it.
template <class Arch>
template <int N>
void Kernels<Arch>::clocks(VoiceWork* const* w) noexcept {
    double time[N], period[N], offset[N], endTime[N];
    bool running[N];
    for (int v = 0; v < N; ++v) {
        const KickVoice& voice = *w[v]->voice;
        time[v] = voice.time;
        period[v] = voice.period;
        offset[v] = voice.offset;
        endTime[v] = voice.endTime;
        running[v] = true;
        w[v]->end = w[v]->steps;
    }
    // The spans here are the steps asked for, since begin and end are only known afterwards. They
    // can differ between voices: a tail whose gain runs out is asked for fewer steps than the
    // voices.
    int from[N], to[N];
    for (int v = 0; v < N; ++v) {
        from[v] = 0;
        to[v] = w[v]->steps;
    }
    // A voice's clock stops at the step where it ends.
    eachStep<N>(
        from, to,
        [&](int s, int v) {
            if (!running[v]) return;
            const double t0 = time[v];
            // The clock moves on before the test for the end, so it also counts the step at which
            // the voice ends. The batch path does the same, which leaves voice.time equal on both
            // paths.
            time[v] = t0 + period[v];
            const double t = t0 - offset[v];
            if (t > endTime[v]) {
                running[v] = false;
                w[v]->voice->active = false;
                w[v]->end = s;
            }
            w[v]->t[s] = t;
        },
        [&](int g, int begin, int end) {
            Doubles clock = lanes([&](int j) { return time[g + j]; });
            const Doubles step = lanes([&](int j) { return period[g + j]; });
            const Doubles delay = lanes([&](int j) { return offset[g + j]; });
            const Doubles last = lanes([&](int j) { return endTime[g + j]; });
            // A lane may have ended already in the steps before the shared part. Starting from
            // `running` keeps its clock still and stops its end from being recorded a second time
            // at a later step.
            auto going = xsimd::batch_bool<double, Arch>(
                lanes([&](int j) { return running[g + j] ? 1.0 : 0.0; }) != Doubles(0.0));
            for (int s = begin; s < end; ++s) {
                const Doubles t = clock - delay;
                // Lanes that have ended go on writing their frozen time here. That does no harm to
                // the result: the entries just after end are cleared below, and later stages read
                // no further than that padding.
                eachLane(t, [&](int j, double value) { w[g + j]->t[s] = value; });
                clock = xsimd::select(going, clock + step, clock);
                const auto ended = going && (t > last);
                if (xsimd::any(ended)) {
                    eachLane(xsimd::select(ended, Doubles(1.0), Doubles(0.0)),
                             [&](int j, double value) {
                                 if (value == 0.0) return;
                                 running[g + j] = false;
                                 w[g + j]->voice->active = false;
                                 w[g + j]->end = s;
                             });
                    going = going && !ended;
                }
            }
            eachLane(clock, [&](int j, double value) { time[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        VoiceWork& work = *w[v];
        work.voice->time = time[v];
        // Time is negative while the start delay runs. A voice that waits for the whole chunk ends
        // with begin equal to end, and renderVoicesOf then leaves it out of the other stages, with
        // `out` all zeros.
        work.begin = 0;
        while (work.begin < work.end && work.t[work.begin] < 0.0) ++work.begin;  // waiting
        fill(work.t, work.end, work.end + width, 0.0);
        fill(work.out, 0, work.begin, 0.0);
        fill(work.out, work.end, work.steps, 0.0);
    }
}

// Works out the swept pitch per step from the time alone. No step depends on the one before, so
// the batches here run along time within one voice, not across voices as in the recursive stages.
template <class Arch>
void Kernels<Arch>::frequencies(VoiceWork& w) noexcept {
    KickVoice& v = *w.voice;
    const Doubles cap(v.frequencyCap);
    if (v.sweepDone) {
        const double f = v.frequency < v.frequencyCap ? v.frequency : v.frequencyCap;
        // The fill goes width entries past the end because shape loads whole batches. The sweeping
        // path below gets the same cover from its last store, as it uses the same start and stride
        // as shape.
        fill(w.f, w.begin, w.end + width, f);
        return;
    }
    const Doubles rate(v.sweepRate);
    const Doubles exponent(v.sweepExponent);
    const Doubles frequency(v.frequency);
    for (int i = w.begin; i < w.end; i += width) {
        // Two nested exponentials: the inner one gives the sweep's level, the outer one turns that
        // level into a pitch factor. At level 0 the factor is 1 and the pitch is `frequency`,
        // limited by the cap.
        const Doubles level = fastmath::exp(load(w.t + i) * rate);
        store(w.f + i, xsimd::min(frequency * fastmath::exp(level * exponent), cap));
    }
    // From here on 2^(sweep * level / 12) is exactly 1: the pitch rests at `frequency`.
    const double last = w.t[w.end - 1];
    // At this limit the exponent is 6e-16 / 12 = 5e-17, so the factor exceeds 1 by about 3.5e-17.
    // That is less than half the spacing of doubles above 1 (1.1e-16), so it rounds to 1 and later
    // chunks can use the constant path without a jump. w.end - 1 is a valid step because only
    // voices with begin < end come here.
    if (v.sweep * __builtin_exp(last * v.sweepRate) < 6e-16) v.sweepDone = true;
}

// Adds up the oscillator phase, then runs the click's noise through its filter. Both are chains in
// which a step needs the one before, so the voices go side by side. It needs f from frequencies
// and t from clocks.
template <class Arch>
template <int N>
void Kernels<Arch>::phasesAndClick(VoiceWork* const* w) noexcept {
    double phase[N], period[N];
    for (int v = 0; v < N; ++v) {
        phase[v] = w[v]->voice->phase;
        period[v] = w[v]->voice->period;
    }
    eachStep<N>(
        w,
        [&](int s, int v) {
            w[v]->p[s] = phase[v];
            const double next = mulAdd(w[v]->f[s], period[v], phase[v]);  // below 1.42
            // One subtraction is enough to wrap, as the sum stays below 2. A phase of 0.9 with an
            // advance of 0.3 cycles gives 1.2 and continues at 0.2; the fraction is kept, so the
            // pitch doesn't drift.
            phase[v] = next >= 1.0 ? next - 1.0 : next;
        },
        [&](int g, int begin, int end) {
            const Doubles one(1.0);
            const Doubles step = lanes([&](int j) { return period[g + j]; });
            Doubles p = lanes([&](int j) { return phase[g + j]; });
            for (int s = begin; s < end; ++s) {
                eachLane(p, [&](int j, double value) { w[g + j]->p[s] = value; });
                const Doubles next =
                    xsimd::fma(lanes([&](int j) { return w[g + j]->f[s]; }), step, p);
                p = xsimd::select(next >= one, next - one, next);
            }
            eachLane(p, [&](int j, double value) { phase[g + j] = value; });
        });

    // The click's noise and band filter, until the click has ended.
    uint32_t seed[N];
    double low[N], high[N], tone[N], highCoefficient[N], clickEnd[N];
    bool clicking[N];
    for (int v = 0; v < N; ++v) {
        KickVoice& voice = *w[v]->voice;
        voice.phase = phase[v];
        // shape's last batch reads past the end, so the padding needs defined values there.
        fill(w[v]->p, w[v]->end, w[v]->end + width, 0.0);
        seed[v] = voice.seed;
        low[v] = voice.clickLow;
        high[v] = voice.clickHigh;
        tone[v] = voice.clickTone;
        highCoefficient[v] = voice.clickHighCoefficient;
        clickEnd[v] = voice.clickEnd;
        clicking[v] = !voice.clickDone;
    }
    // Each click runs from the first step to the one where it has fallen below 1e-16.
    int until[N];
    for (int v = 0; v < N; ++v) {
        int s = w[v]->begin;
        if (clicking[v]) {
            while (s < w[v]->end && w[v]->t[s] < clickEnd[v]) ++s;
            // Set only if the click's end falls inside this chunk's sounding steps. If the loop
            // stopped at w.end instead, the next chunk goes on with the click and tests again.
            if (s < w[v]->end) w[v]->voice->clickDone = true;
        }
        // For a click that is already over, s is still begin: the noise loop gets an empty span,
        // the seed and filter state stay as they are, and shape sees clicked equal to begin and
        // skips the click.
        until[v] = s;
        w[v]->clicked = s;
    }
    int from[N];
    for (int v = 0; v < N; ++v) from[v] = w[v]->begin;
    eachStep<N>(
        from, until,
        [&](int s, int v) {
            uint32_t x = seed[v];
            // A xorshift step on 32 bits. It never leads from a non-zero state to 0, but a state
            // of 0 would stay 0, so the seed must not be 0.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            seed[v] = x;
            // Maps the 32-bit state to the range -1 to just below 1: 2^31 gives 0, and 3 * 2^30
            // gives 0.5.
            const double noise = x * 0x1p-31 - 1.0;
            low[v] = mulAdd(noise - low[v], tone[v], low[v]);
            high[v] = mulAdd(low[v] - high[v], highCoefficient[v], high[v]);
            // `high` follows `low` with a lag of its own, so the difference drops the slow part of
            // the noise while `low` has already dropped the fast part; what remains is a band.
            w[v]->band[s] = low[v] - high[v];
        },
        [&](int g, int begin, int end) {
            using Seeds = xsimd::batch<uint64_t, Arch>;
            const Seeds mask(0xFFFFFFFFull);
            const Seeds exponent(0x4330000000000000ull);  // 2^52: its low bits hold a whole
            const Doubles twoTo52(4503599627370496.0);
            uint64_t seeds[width];
            for (int j = 0; j < width; ++j) seeds[j] = seed[g + j];
            Seeds x = Seeds::load_unaligned(seeds);
            Doubles l = lanes([&](int j) { return low[g + j]; });
            Doubles h = lanes([&](int j) { return high[g + j]; });
            const Doubles c = lanes([&](int j) { return tone[g + j]; });
            const Doubles hc = lanes([&](int j) { return highCoefficient[g + j]; });
            for (int s = begin; s < end; ++s) {
                // The 32-bit states sit in 64-bit lanes. The mask removes the bits a left shift
                // pushes above bit 31, which uint32_t drops by itself. The right shift needs no
                // mask, as the upper half is already zero.
                x ^= (x << 13) & mask;
                x ^= x >> 17;
                x ^= (x << 5) & mask;
                // Converts the integer to double exactly: the OR puts the state into the low bits
                // of the number 2^52, giving 2^52 + x, and the subtraction leaves x. The noise
                // therefore has the same values as on the scalar path.
                const Doubles whole = xsimd::bitwise_cast<Doubles>(x | exponent) - twoTo52;
                const Doubles noise = whole * 0x1p-31 - 1.0;
                l = xsimd::fma(noise - l, c, l);
                h = xsimd::fma(l - h, hc, h);
                eachLane(l - h, [&](int j, double value) { w[g + j]->band[s] = value; });
            }
            x.store_unaligned(seeds);
            for (int j = 0; j < width; ++j) seed[g + j] = static_cast<uint32_t>(seeds[j]);
            eachLane(l, [&](int j, double value) { low[g + j] = value; });
            eachLane(h, [&](int j, double value) { high[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        KickVoice& voice = *w[v]->voice;
        voice.seed = seed[v];
        voice.clickLow = low[v];
        voice.clickHigh = high[v];
        // From the end of the click on, the band is zero, so a batch in shape that straddles this
        // point adds no click in its later lanes. It also covers the padding.
        fill(w[v]->band, w[v]->clicked, w[v]->end + width, 0.0);
    }
}

// Builds the driven signal: envelope times oscillator, plus the click, through tanh. It holds no
// state between steps, so it runs in batches along time. The wave is a template argument, which
// keeps the choice of oscillator out of the loop.
template <class Arch>
template <int wave>
void Kernels<Arch>::shape(VoiceWork& w) noexcept {
    const KickVoice& v = *w.voice;
    // e^-5 and 1 - e^-5. They shift and scale the decay e^(-5u) so that it runs from exactly 1 at
    // u = 0 to 0 at u = 1; without them it would stop at 0.0067 and end in a step. At u = 0.5 it
    // gives (0.0821 - 0.0067) / 0.9933 = 0.076.
    constexpr double expMinus5 = 0.006737946999085467;
    constexpr double oneMinusExpMinus5 = 0.9932620530009145;
    const Doubles zero(0.0);
    const Doubles one(1.0);
    const Doubles attack(v.attack);
    const Doubles holdEnd(v.holdEnd);
    const Doubles attackHold(v.attack + v.hold);
    const Doubles decayEnd(v.attack + v.hold + v.decay);
    const Doubles inverseAttack(v.inverseAttack);
    const Doubles inverseDecay(v.inverseDecay);
    const Doubles curve(v.curve);
    const bool curveOne = v.curve == 1.0;
    const bool click = w.clicked > w.begin;
    const Doubles clickRate(v.clickRate);
    const Doubles clickScale(v.clickScale);
    const Doubles drive(v.drive);
    const Doubles driveNormal(v.driveNormal);
    const Doubles period(v.period);
    const double limit = v.harmonicLimit;
    for (int i = w.begin; i < w.end; i += width) {
        const Doubles t = load(w.t + i);
        // Envelope: linear rise, hold, then the decay curve falling to exactly 0.
        const Doubles u = (t - attackHold) * inverseDecay;
        // u is negative before the decay starts, where the power may have no usable value. The
        // selects below take the attack or hold value for those lanes. A curve of 1 leaves u as it
        // is, so the costly pow is skipped.
        const Doubles bent = curveOne ? u : fastmath::pow(u, curve);
        const Doubles level = fastmath::exp(bent * -5.0);
        const Doubles falling = (level - expMinus5) * (1.0 / oneMinusExpMinus5);
        const Doubles decayed = xsimd::select(u < one && falling > zero, falling, zero);
        const Doubles env =
            xsimd::select(t < attack, t * inverseAttack, xsimd::select(t < holdEnd, one, decayed));

        const Doubles p = load(w.p + i);
        Doubles osc;
        if constexpr (wave == sineWave) {
            osc = fastmath::sin2Pi(p);
        } else if constexpr (wave == triangleWave) {
            osc = oscillator::triangle(p, load(w.f + i), limit);
        } else if constexpr (wave == squareWave) {
            osc = oscillator::square(p, load(w.f + i) * period);
        } else {
            osc = oscillator::saw(p, load(w.f + i) * period);
        }
        // Where the envelope is over, the oscillator's part is exactly 0, whatever the oscillator
        // returned for that lane.
        Doubles in = xsimd::select(env > zero, osc * env, zero);
        if (click) {
            // Raises the click over its first 0.15 ms, so that it starts from 0 and not with a
            // jump: at 0.075 ms the factor is 0.5.
            const Doubles fadeIn = xsimd::min(t * (1.0 / 0.00015), one);
            in = load(w.band + i) * clickScale * (fastmath::exp(t * clickRate) * fadeIn) + in;
        }
        store(w.x + i, fastmath::tanh(in * drive) * driveNormal);
        // A 25 ms linear fade that starts when the decay ends. With decayEnd at 0.4 s, t = 0.41 s
        // gives e = 0.4 and a gain of 0.6. toneFilter applies it after filtering, since the filter
        // still rings on once the envelope has reached 0.
        const Doubles e = (t - decayEnd) * (1.0 / 0.025);
        store(w.g + i, xsimd::select(e < zero, one, xsimd::select(e > one, zero, one - e)));
    }
}

// Two one-pole low passes in series, then the voice's gain and end fade. It writes `out` only from
// begin to end; clocks has already written zeros to the rest.
template <class Arch>
template <int N>
void Kernels<Arch>::toneFilter(VoiceWork* const* w) noexcept {
    double tone1[N], tone2[N], c[N], gain[N];
    for (int v = 0; v < N; ++v) {
        const KickVoice& voice = *w[v]->voice;
        tone1[v] = voice.tone1;
        tone2[v] = voice.tone2;
        c[v] = voice.tone;
        gain[v] = voice.outputGain;
    }
    eachStep<N>(
        w,
        [&](int s, int v) {
            tone1[v] = flushed(mulAdd(w[v]->x[s] - tone1[v], c[v], tone1[v]));
            tone2[v] = flushed(mulAdd(tone1[v] - tone2[v], c[v], tone2[v]));
            w[v]->out[s] = tone2[v] * gain[v] * w[v]->g[s];
        },
        [&](int g, int begin, int end) {
            Doubles t1 = lanes([&](int j) { return tone1[g + j]; });
            Doubles t2 = lanes([&](int j) { return tone2[g + j]; });
            const Doubles k = lanes([&](int j) { return c[g + j]; });
            const Doubles scale = lanes([&](int j) { return gain[g + j]; });
            for (int s = begin; s < end; ++s) {
                t1 = flushedBatch(
                    xsimd::fma(lanes([&](int j) { return w[g + j]->x[s]; }) - t1, k, t1));
                t2 = flushedBatch(xsimd::fma(t1 - t2, k, t2));
                const Doubles o = t2 * scale * lanes([&](int j) { return w[g + j]->g[s]; });
                eachLane(o, [&](int j, double value) { w[g + j]->out[s] = value; });
            }
            eachLane(t1, [&](int j, double value) { tone1[g + j] = value; });
            eachLane(t2, [&](int j, double value) { tone2[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        w[v]->voice->tone1 = tone1[v];
        w[v]->voice->tone2 = tone2[v];
    }
}

template <class Arch>
template <int N>
void Kernels<Arch>::renderVoicesOf(VoiceWork* const* w, double rate) noexcept {
    // Must come before clocks: that stage copies the period, and later stages read other values of
    // the voice, so a change of rate has to be in place before the first of them.
    for (int v = 0; v < N; ++v) {
        if (rate != w[v]->voice->cachedRate) w[v]->voice->setRate(rate);
    }
    clocks<N>(w);
    // Only voices past their start delay go on.
    VoiceWork* sounding[N];
    // Packs the remaining voices together, so that the later stages run with the smaller count.
    // For a count of 0, withCount does nothing.
    int count = 0;
    for (int v = 0; v < N; ++v)
        if (w[v]->begin < w[v]->end) sounding[count++] = w[v];
    for (int v = 0; v < count; ++v) frequencies(*sounding[v]);
    // The lambda is compiled for 1 to 4 voices whatever N is, but only the version with M equal to
    // count runs, so entries of `sounding` past count are not read.
    withCount(count, [&]<int M>() { phasesAndClick<M>(sounding); });
    for (int v = 0; v < count; ++v) {
        switch (sounding[v]->voice->waveform) {
            case sineWave:
                shape<sineWave>(*sounding[v]);
                break;
            case triangleWave:
                shape<triangleWave>(*sounding[v]);
                break;
            case squareWave:
                shape<squareWave>(*sounding[v]);
                break;
            default:
                shape<sawWave>(*sounding[v]);
                break;
        }
    }
    withCount(count, [&]<int M>() { toneFilter<M>(sounding); });
}

// Picks out the active voices, at most four, and renders them together. `silent` tells how a voice
// stood at the start of the chunk: one that ends during it is not silent and has its `out` filled,
// with zeros after its end.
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

// Renders one voice alone, with `rate` as its step rate, in pieces of at most 64 steps: a count of
// 100 becomes 64 and 36. If the voice ends in one piece it is silent in the next, and the zeros
// are then written here.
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

// Renders `count` output samples, at most `chunk` because the stack arrays are sized for that. The
// order of the blocks is the signal path, and each block writes its state back to the Engine
// before the next one that needs it.
template <class Arch>
void Kernels<Arch>::renderChunk(Engine& e, const CombLines& lines, double* out,
                                std::size_t count) noexcept {
    const int n = static_cast<int>(count);
    const int steps = 2 * n;

    // Gain smoothers, once per output sample; one that has settled stays where it is.
    double levels[2][chunk];
    double outputGain[chunk + width];
    double mix[chunk + width];
    auto smooth = [n, c = e.smoothing](double& value, double target, double* to) {
        if (value == target) {
            fill(to, 0, n, value);
            return;
        }
        for (int k = 0; k < n; ++k) {
            const double next = value + (target - value) * c;
            // Near the target the step gets too small to change the value, which would then stay
            // just beside the target forever. Jumping to the target at that point makes the two
            // exactly equal, so later chunks take the constant path above.
            value = next == value ? target : flushed(next);
            to[k] = value;
        }
    };
    smooth(e.level[0], e.levelTarget[0], levels[0]);
    smooth(e.level[1], e.levelTarget[1], levels[1]);
    smooth(e.output, e.outputTarget, outputGain);
    smooth(e.rumbleMix, e.rumbleMixTarget, mix);

    // The voices and the tails that still have gain, at twice the rate.
    VoiceWork work[4];
    double voiced[2][padded];
    double tailed[2][padded];
    double tailGains[2][maxSteps];
    int tailSteps[2] = {0, 0};
    int voiceCount = 0;
    for (int layer = 0; layer < 2; ++layer) {
        auto add = [&](KickVoice& voice, double* to, int count) {
            // The entries are in the order voice 0, tail 0, voice 1, tail 1, with a tail present
            // only if it still has gain. The mixing loop below steps through them by the same
            // rule, so the two must be changed together.
            VoiceWork& w = work[voiceCount++];
            w.voice = &voice;
            w.out = to;
            w.steps = count;
        };
        add(e.voices[layer], voiced[layer], steps);
        double g = e.tailGain[layer];
        int run = 0;
        // Counts the sub-steps in which the tail still has gain. With a gain of 0.01 and a step of
        // 1/288 the gains are 0.01, 0.0065 and 0.0031, then 0, so the tail is rendered for 3
        // sub-steps.
        for (; run < steps && g > 0.0; ++run) {
            tailGains[layer][run] = g;
            g = g - e.tailStep > 0.0 ? g - e.tailStep : 0.0;
        }
        e.tailGain[layer] = g;
        tailSteps[layer] = run;
        if (run > 0) add(e.tails[layer], tailed[layer], run);
    }
    renderVoices(work, voiceCount, e.subStepRate);

    double x[padded];
    fill(x, 0, steps, 0.0);
    for (int layer = 0, at = 0; layer < 2; ++layer) {
        const bool voiceSilent = work[at].silent;
        // A silent tail adds nothing.
        const int tailRun = tailSteps[layer] > 0 && !work[at + 1].silent ? tailSteps[layer] : 0;
        // Moves past this layer's entries before the `continue` below; otherwise layer 1 would
        // read the `silent` flag of layer 0's entry.
        at += tailSteps[layer] > 0 ? 2 : 1;
        if (voiceSilent) {
            if (tailRun == 0) continue;
            // A silent voice left this buffer unwritten. It needs zeros only when a tail is to be
            // added to it.
            fill(voiced[layer], 0, steps, 0.0);
        }
        const double* level = levels[layer];
        for (int s = 0; s < steps; ++s) {
            double v = voiced[layer][s];
            if (s < tailRun) v += tailed[layer][s] * tailGains[layer][s];
            // The gains are per output sample and the signal per sub-step, so sub-steps 6 and 7
            // both take level[3].
            x[s] += v * level[s >> 1];
        }
    }
    // A short chunk need not fill a batch: one output sample gives 2 sub-steps, and a batch of 4
    // reads two entries more.
    fill(x, steps, steps + width, 0.0);

    // Crusher and master drive.
    const double crusherMix = 0.01 * e.plainValues[crusherMixIndex];
    const Doubles drive(e.masterDrive);
    const Doubles driveNormal(e.masterDriveNormal);
    const Doubles crushSteps(e.crusherSteps);
    const Doubles crushMix(crusherMix);
    for (int i = 0; i < steps; i += width) {
        Doubles v = load(x + i);
        if (crusherMix > 0.0) v = crush(v, crushSteps, crushMix);
        // The factor 1 / tanh(drive) keeps an input of 1 at 1 whatever the drive: for a drive of
        // 2, tanh(2) = 0.964 times 1.037 is 1. Quieter parts come up as the drive rises.
        store(x + i, fastmath::tanh(v * drive) * driveNormal);
    }

    // Master tone, the combs and the rumble's filters, sample by sample.
    double dry[chunk];
    double since[chunk + width];
    double saturated[chunk + width];
    {
        double tone1 = e.masterTone1;
        double tone2 = e.masterTone2;
        const double toneCoefficient = e.masterTone;
        double sinceHit = e.sinceHit;
        const double step = e.outputStep;
        double rumbleLow = e.rumbleLow;
        double rumbleHigh = e.rumbleHigh;
        const double damping = e.damping;
        const double highpass = e.highpass;
        std::size_t quietSamples = e.combQuietSamples;
        const std::size_t longest = e.longestComb;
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
        // Lines of zeros, a settled damping filter and nothing coming in: the combs rest for
        // the chunk. (Running them would only rotate lines of zeros.)
        bool combsRest = quietSamples >= longest && tone1 == 0.0 && tone2 == 0.0;
        for (int s = 0; s < steps && combsRest; ++s) combsRest = x[s] == 0.0;
        for (int k = 0; k < n;) {
            // Up to the first line's end, the positions in the lines only move on.
            const int start = k;
            // Splits the chunk where the first line wraps, so the inner loop needs no wrap test.
            // If a line has 6 samples left, the inner loop runs 6 times, the index returns to 0
            // and the rest follows. Each index must be below its length, or the loop would not
            // move on.
            int until = n;
            if (!combsRest) {
                for (int i = 0; i < 4; ++i) {
                    const int left = static_cast<int>(length[i] - index[i]);
                    until = start + left < until ? start + left : until;
                }
            }
            for (; k < until; ++k) {
                double d = 0.0;
                for (int sub = 0; sub < 2; ++sub) {
                    tone1 = flushed(mulAdd(x[2 * k + sub] - tone1, toneCoefficient, tone1));
                    const double y = mulAdd(tone1 - tone2, toneCoefficient, tone2);
                    if (__builtin_fabs(y) < 1e-18) {
                        tone2 = 0.0;
                    } else {
                        tone2 = y;
                        // Averages the two filtered sub-steps into one output sample, which brings
                        // the signal back to the output rate: 0.4 and 0.6 give 0.5.
                        d += 0.5 * y;
                    }
                }
                dry[k] = d;
                sinceHit += step;
                since[k] = sinceHit;

                const double input = 0.23 * d;
                double combSum = 0.0;
                if (!combsRest) {
                    const std::size_t moved = static_cast<std::size_t>(k - start);
                    // The four combs side by side: read, damp, feed back, write.
                    double read[4], written[4];
                    // The slot is read before the new value goes into the same place, so a value
                    // comes back exactly one line length later.
                    for (int i = 0; i < 4; ++i) read[i] = line[i][index[i] + moved];
                    // Needs a width that divides 4, as the state arrays have four entries and no
                    // padding. The damping filter sits inside the feedback loop, so the echoes
                    // lose more treble on every pass.
                    for (int i = 0; i < 4; i += width) {
                        const Doubles r = load(read + i);
                        const Doubles l =
                            flushedBatch(xsimd::fma(r - load(low + i), damp, load(low + i)));
                        store(low + i, l);
                        store(written + i,
                              flushedBatch(xsimd::fma(l, load(feedback + i), Doubles(input))));
                    }
                    for (int i = 0; i < 4; ++i) line[i][index[i] + moved] = written[i];
                    // The order of the additions is fixed, since another order could round
                    // differently.
                    combSum = ((read[0] + read[1]) + read[2]) + read[3];
                    if (input != 0.0) {
                        quietSamples = 0;
                    } else {
                        bool sounding = false;
                        for (int i = 0; i < 4; ++i)
                            sounding = sounding || written[i] != 0.0 || low[i] != 0.0;
                        // One non-zero write or filter state starts the count again, because that
                        // value may stay in its line for a full length.
                        quietSamples = sounding ? 0 : quietSamples + 1;
                    }
                }

                // The rumble's filters run even while the combs rest, with a sum of 0, so that
                // they can die away to exactly 0. The combs in turn run whatever the rumble mix
                // is, so a mix that is turned up finds the rumble already sounding.
                rumbleLow = flushed(mulAdd(combSum - rumbleLow, damping, rumbleLow));
                // A slow follower of rumbleLow; subtracting it below leaves the part above its
                // cutoff, which keeps very low content out of the saturator.
                const double h = mulAdd(rumbleLow - rumbleHigh, highpass, rumbleHigh);
                double in = 0.0;
                if (__builtin_fabs(h) < 1e-18) {
                    rumbleHigh = 0.0;
                    in = rumbleLow * 1.8;
                } else {
                    rumbleHigh = h;
                    in = (rumbleLow - h) * 1.8;
                }
                saturated[k] = in;
            }
            if (!combsRest) {
                for (int i = 0; i < 4; ++i) {
                    index[i] += static_cast<std::size_t>(until - start);
                    // A test for equality is enough, as `until` never goes past the nearest line
                    // end.
                    if (index[i] == length[i]) index[i] = 0;
                }
            }
        }
        e.masterTone1 = tone1;
        e.masterTone2 = tone2;
        e.sinceHit = sinceHit;
        e.rumbleLow = rumbleLow;
        e.rumbleHigh = rumbleHigh;
        e.combQuietSamples = quietSamples;
        for (int i = 0; i < 4; ++i) {
            e.combIndex[i] = index[i];
            e.combLow[i] = low[i];
        }
    }

    // The rumble's saturator and ducking, where any of it is mixed in.
    bool wet = e.rumbleMix != 0.0;  // a settled mix holds its value for the whole chunk
    // e.rumbleMix is now the mix at the chunk's last sample. If it is 0 the chunk may still have
    // begun with some rumble while the mix was falling, so the single values are searched unless
    // the mix stood still.
    if (e.rumbleMix != e.rumbleMixTarget || mix[0] != e.rumbleMix) {
        for (int k = 0; k < n && !wet; ++k) wet = mix[k] != 0.0;
    }
    double ducked[chunk + width];
    if (wet) {
        fill(since, n, n + width, 0.0);
        fill(saturated, n, n + width, 0.0);
        const double depth = 0.01 * e.plainValues[rumbleDuckingIndex];
        const Doubles duckDepth(depth);
        for (int k = 0; k < n; k += width) {
            const Doubles w = fastmath::tanh(load(saturated + k));
            // The rumble dips at the hit and comes back with a time constant of 0.14 s. With 80 %
            // ducking the gain is 0.2 at the hit and 1 - 0.8 * 0.368 = 0.71 after 0.14 s.
            const Doubles duck =
                depth == 0.0 ? Doubles(1.0)
                             : 1.0 - duckDepth * fastmath::exp(load(since + k) * (-1.0 / 0.14));
            store(ducked + k, w * duck);
        }
    }

    // Mix, DC blocker and fade, sample by sample.
    double blocked[chunk + width];
    double faded[chunk + width];
    {
        double dcIn = e.dcIn;
        double dcOut = e.dcOut;
        const double pole = e.dcPole;
        double fade = e.fade;
        const double fadeStep = e.fadeStep;
        for (int k = 0; k < n; ++k) {
            // `ducked` is only written when wet is true, so the dry case must not read it.
            const double z = wet ? mulAdd(mix[k], ducked[k], dry[k]) : dry[k];
            // Passes changes and lets a constant level die away: with a pole of 0.99, an input
            // that jumps from 0 to 1 and stays there gives 1, 0.99, 0.9801 and so on.
            const double y = flushed(mulAdd(pole, dcOut, z - dcIn));
            dcIn = z;
            dcOut = y;
            // The step is taken off before the value is stored, so the first sample of a fade is
            // already one step down. At 0 the fade stays at 0.
            fade = fade - fadeStep > 0.0 ? fade - fadeStep : 0.0;
            blocked[k] = y;
            faded[k] = fade;
        }
        e.dcIn = dcIn;
        e.dcOut = dcOut;
        e.fade = fade;
    }
    fill(blocked, n, n + width, 0.0);
    fill(outputGain, n, n + width, 0.0);
    fill(faded, n, n + width, 0.0);

    // Output gain, soft clip at 0.97 and fade.
    double result[chunk + width];
    for (int k = 0; k < n; k += width) {
        const Doubles y = load(blocked + k) * load(outputGain + k) * (1.0 / 0.97);
        // Dividing before tanh and multiplying after it leaves quiet samples almost unchanged and
        // holds loud ones within 0.97: 0.1 comes out as 0.0997, and 2.0 as 0.939.
        store(result + k, fastmath::tanh(y) * 0.97 * load(faded + k));
    }
    for (int k = 0; k < n; ++k) out[k] = result[k];

    // Must stay last: quiet() looks at the Engine's members, which hold the state at the chunk's
    // end only after the blocks above have written it back. The flag is only set here, never
    // cleared.
    if (e.quiet()) e.idle = true;
}

// Runs one of the math functions over arrays, in whole batches only: with width 4 and a count of
// 10, entries 8 and 9 of `out` are left as they were. `in2` is read only for pow and `out2`
// written only for sinCos2Pi.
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
constexpr KernelSet kernelSetOf(SimdPath path) {
    // Taking these addresses is what instantiates the kernels for Arch in the including
    // translation unit. Callers reach them only through the pointers, so no code for this
    // instruction set is inlined elsewhere.
    return KernelSet{path, &Kernels<Arch>::renderChunk, &Kernels<Arch>::renderVoice,
                     &Kernels<Arch>::evaluate};
}

}  // namespace tarrabel
