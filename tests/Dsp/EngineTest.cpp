// The engine's behaviour through its public interface: readiness, smoothing, fades, tails,
// the crusher, the rumble's delay lines and filter limits, and the sound of the default kick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/Constants.h"
#include "Dsp/Engine.h"
#include "Dsp/stages/Crusher.h"
#include "EngineDriver.h"

namespace tarrabel {
namespace {

// Settings go in before prepare and reset, so a test can read the resulting coefficients without
// rendering first. A smoothed gain changed later through setPlain glides to its new value instead.
Engine preparedEngine(double rate = 48000.0, const std::vector<Setting>& settings = {}) {
    Engine engine;
    applySettings(engine, settings);
    engine.prepare(rate);
    engine.reset();
    return engine;
}

// Each call continues from the engine's current state, so successive calls read one unbroken
// signal. The left channel can stand for both because their equality is checked on every sample.
std::vector<double> render(Engine& engine, std::size_t samples) {
    std::vector<double> out(samples);
    for (double& x : out) {
        const StereoSample s = engine.tick();
        EXPECT_EQ(s.left, s.right);
        x = s.left;
    }
    return out;
}

// The end is clamped to the length, so the default runs to the last sample. A range starting past
// the end gives 0, and a NaN sample leaves the peak as it was because its comparison is false.
double peakOf(const std::vector<double>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double peak = 0.0;
    for (std::size_t n = from; n < std::min(to, x.size()); ++n)
        peak = std::max(peak, std::fabs(x[n]));
    return peak;
}

TEST(Engine, StartsWithTheDefaultSound) {
    const Engine engine;
    for (unsigned i = 0; i < paramCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.normalizedValue(i), normalized(i, specs[i].defaultValue));
        // Compared with the conversion of the stored normalized value, not with the table's
        // default, since the round trip may not return that default bit for bit.
        EXPECT_EQ(engine.plainValue(i), plain(i, engine.normalizedValue(i)));
    }
    EXPECT_FALSE(engine.state().ready);
    EXPECT_EQ(engine.sampleRate(), 48000.0);
    EXPECT_EQ(engine.state().fade, 1.0);
    EXPECT_EQ(engine.state().sinceHit, 1000.0);
}

// Zero output alone would not show that nothing ran behind it; the voice clocks staying at 0 do.
TEST(Engine, SilentBeforePrepareAndNoVoiceAdvances) {
    Engine engine;
    engine.trigger(1.0, 0.0);
    for (int n = 0; n < 1000; ++n) {
        const StereoSample s = engine.tick();
        ASSERT_EQ(s.left, 0.0);
        ASSERT_EQ(s.right, 0.0);
    }
    EXPECT_EQ(engine.state().voices[0].time, 0.0);
    EXPECT_EQ(engine.state().voices[1].time, 0.0);
}

TEST(Engine, PrepareSizesTheCombsAndTheirFeedback) {
    const Engine at48 = preparedEngine(48000.0);
    const std::size_t lengths[] = {2098, 2933, 3826, 4671};
    // ln(feedback) / length is about -2.056e-4 for all four lines, so they ring down together: 60
    // dB takes about 33600 samples, or 0.7 s. A line with another length needs another feedback to
    // keep this.
    const double feedback[] = {0.6496, 0.5472, 0.4554, 0.3828};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at48.state().combs[i].size(), lengths[i]);
        EXPECT_NEAR(at48.state().combFeedback[i], feedback[i], 1e-4);
    }
    const Engine at8 = preparedEngine(8000.0);
    const std::size_t lengths8[] = {350, 489, 638, 779};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at8.state().combs[i].size(), lengths8[i]);
}

TEST(Engine, PrepareKeepsAnImpossibleRateInRange) {
    const struct {
        double asked, used;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), 8000.0},
                 {0.0, 8000.0},
                 {-48000.0, 8000.0},
                 {1e12, 384000.0},
                 {std::numeric_limits<double>::infinity(), 384000.0}};
    for (const auto& c : cases) {
        Engine engine;
        engine.prepare(c.asked);
        EXPECT_EQ(engine.sampleRate(), c.used) << c.asked;
        // The size must follow the limited rate, as NaN or infinity has no valid conversion to an
        // integer. For 8000 Hz, 0.0437 * 8000 = 349.6 is cut to 349, plus 1 gives 350 samples; for
        // 384000 Hz it is 16781.
        EXPECT_EQ(engine.state().combs[0].size(), static_cast<std::size_t>(0.0437 * c.used) + 1);
    }
}

TEST(Engine, ToneFiltersAreLimitedBelowNyquist) {
    Engine engine = preparedEngine(44100.0, {{masterToneIndex, 20000.0}});
    // The cutoff is held to 0.43 of the sample rate, here 0.43 * 44100 = 18963 Hz. At 48 kHz the
    // limit would be 20640 Hz, so 20000 passes unchanged. The divisor is twice the sample rate,
    // unlike the rumble's damping below, which uses the rate itself.
    EXPECT_DOUBLE_EQ(engine.state().masterTone, 1.0 - std::exp(-2 * pi * 18963.0 / 88200.0));
    engine = preparedEngine(48000.0, {{masterToneIndex, 20000.0}});
    EXPECT_DOUBLE_EQ(engine.state().masterTone, 1.0 - std::exp(-2 * pi * 20000.0 / 96000.0));
    // "Rumble tone" never reaches 0.4 of a supported rate from the table.
    engine = preparedEngine(8000.0);
    setPlain(engine, rumbleToneIndex, 1200.0);
    EXPECT_DOUBLE_EQ(engine.state().damping, 1.0 - std::exp(-2 * pi * 1200.0 / 8000.0));
}

TEST(Engine, ResetRestoresTransientControlsAndStopsSound) {
    Engine engine = preparedEngine();
    setPlain(engine, pitchBendIndex, 2.0);
    setPlain(engine, auditionTriggerIndex, 0.75);
    engine.trigger(1.0, 0.0);
    render(engine, 100);
    // A fade in progress gives reset something to undo: both the gain and its step must return to
    // rest, or the next hit's sound would start partly faded.
    engine.fadeOut();
    engine.reset();
    EXPECT_EQ(engine.normalizedValue(pitchBendIndex), 0.5);
    EXPECT_EQ(engine.plainValue(pitchBendIndex), 0.0);
    EXPECT_EQ(engine.normalizedValue(auditionTriggerIndex), 0.0);
    EXPECT_EQ(engine.plainValue(auditionTriggerIndex), 0.0);
    EXPECT_EQ(engine.state().sinceHit, 1000.0);
    EXPECT_EQ(engine.state().fade, 1.0);
    EXPECT_EQ(engine.state().fadeStep, 0.0);
    EXPECT_FALSE(engine.state().voices[0].active);
    for (const double x : render(engine, 5000)) ASSERT_EQ(x, 0.0);
}

TEST(Crusher, QuantisesToTheBitDepthsSteps) {
    EXPECT_EQ(crushSteps(16.0), 32768.0);
    EXPECT_EQ(crushSteps(4.0), 8.0);
    // The steps are 2^(bits - 1), and x * steps is rounded to a whole number. 0.3 * 8 = 2.4
    // becomes 2, or 0.25; at mix 0.5 the result lies halfway, 0.275. The 2.5 row tells rounding
    // away from zero (3) from rounding to even (2), and the row just below a half fails if 0.5 is
    // simply added before a floor.
    const struct {
        double x, steps, mix, result;
    } cases[] = {
        {0.3, 8.0, 1.0, 0.25},
        {0.0625, 8.0, 1.0, 0.125},  // a half step rounds away from zero
        {2.5 / 8.0, 8.0, 1.0, 3.0 / 8.0},
        {0.49999999999999994 / 8.0, 8.0, 1.0, 0.0},  // just below a half
        {-0.0625, 8.0, 1.0, -0.125},
        {0.3, 8.0, 0.5, 0.275},
        {0.3, 8.0, 0.0, 0.3},
        {0.1, 32768.0, 1.0, 3277.0 / 32768.0},
        {1.0 / 65536.0, 32768.0, 1.0, 1.0 / 32768.0},
    };
    using Lanes = xsimd::batch<double, xsimd::sse2>;
    for (const auto& c : cases) {
        const Lanes crushed = crush<xsimd::sse2>(Lanes(c.x), Lanes(c.steps), Lanes(c.mix));
        EXPECT_DOUBLE_EQ(crushed.get(0), c.result) << c.x;
    }
}

TEST(Engine, CrusherMixZeroLeavesTheSignalBitExact) {
    Engine coarse = preparedEngine(48000.0, {{bitDepthIndex, 4}, {crusherMixIndex, 0}});
    Engine fine = preparedEngine(48000.0, {{bitDepthIndex, 16}, {crusherMixIndex, 0}});
    coarse.trigger(1.0, 0.0);
    fine.trigger(1.0, 0.0);
    // Two bit depths can agree exactly only if nothing of the crushed signal leaks through at mix
    // 0. The comparison further down shows that the crusher does alter the sound, so this equality
    // is not met by a stage that never works.
    EXPECT_EQ(render(coarse, 20000), render(fine, 20000));
    Engine crushed = preparedEngine(48000.0, {{bitDepthIndex, 4}, {crusherMixIndex, 100}});
    crushed.trigger(1.0, 0.0);
    Engine plainKick = preparedEngine(48000.0);
    plainKick.trigger(1.0, 0.0);
    EXPECT_NE(render(crushed, 20000), render(plainKick, 20000));
}

// One of the engine's smoothed gains, read after a change of a parameter.
struct SmoothingCase {
    const char* name;
    unsigned index;
    double plainValue;
    // Reads the gain from the state, so the glide is measured without the audio on top. The
    // lambdas in the table capture nothing, which lets them convert to this pointer type.
    double (*gain)(const Engine&);
};

TEST(Engine, GainChangesGlideWithA5msTimeConstant) {
    const SmoothingCase cases[] = {
        {"bypass on", bypassIndex, 1.0, [](const Engine& e) { return e.state().outputGain; }},
        {"output", outputIndex, -36.0, [](const Engine& e) { return e.state().outputGain; }},
        {"A off", layerParam(kickA, enabledOffset), 0.0,
         [](const Engine& e) { return e.state().level[0]; }},
        {"A level", layerParam(kickA, levelOffset), -60.0,
         [](const Engine& e) { return e.state().level[0]; }},
        {"B level", layerParam(kickB, levelOffset), 3.0,
         [](const Engine& e) { return e.state().level[1]; }},
        {"rumble mix", rumbleMixIndex, 100.0, [](const Engine& e) { return e.state().rumbleMix; }},
    };
    for (const SmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine = preparedEngine();
        engine.trigger(1.0, 0.0);
        render(engine, 100);
        const double before = c.gain(engine);
        setPlain(engine, c.index, c.plainValue);
        // The copy runs for 1 s, 200 time constants, to find the target by experiment, while the
        // original stays at the moment of the change.
        Engine settled = engine;
        render(settled, 48000);
        const double target = c.gain(settled);
        ASSERT_GT(std::fabs(target - before), 1e-3);
        render(engine, 240);  // 5 ms at 48 kHz
        // After one time constant e^-1, about 37 %, of the distance is left. With bypass the
        // target is 0, so the gain is 0.37 times what it was.
        EXPECT_NEAR(c.gain(engine), target + (before - target) * std::exp(-1.0),
                    1e-9 + 1e-9 * std::fabs(before));
        // 2400 samples in all are ten time constants, leaving e^-10 = 4.5e-5 of the distance,
        // within the 2e-4 allowed.
        render(engine, 240 * 9);
        EXPECT_NEAR(c.gain(engine), target, 2e-4 * std::fabs(before - target));
    }
}

TEST(Engine, BypassMutesWithinMillisecondsAndFadesBackIn) {
    Engine engine = preparedEngine();
    engine.trigger(1.0, 0.0);
    render(engine, 2400);
    setPlain(engine, bypassIndex, 1.0);
    const std::vector<double> muted = render(engine, 4800);
    // The first millisecond must still be audible, as an abrupt cut would click. By sample 4000
    // the gain is down to about e^-16.7 = 6e-8.
    EXPECT_GT(peakOf(muted, 0, 48), 0.01);
    EXPECT_LT(peakOf(muted, 4000), 1e-6);
    setPlain(engine, bypassIndex, 0.0);
    const std::vector<double> back = render(engine, 2400);
    // One sample covers only about 0.4 % of the way back up. The later peak shows that the kick
    // kept running while muted.
    EXPECT_LT(std::fabs(back[0]), 0.01);
    EXPECT_GT(peakOf(back, 1200), 0.05);
}

TEST(Engine, FadeOutSilencesIn5msAndAHitCancelsIt) {
    Engine faded = preparedEngine(48000.0, {{rumbleMixIndex, 50}});
    Engine kept = faded;
    for (Engine* e : {&faded, &kept}) e->trigger(1.0, 0.0);
    render(faded, 1000);
    render(kept, 1000);
    faded.fadeOut();
    const std::vector<double> during = render(faded, 2000);
    const std::vector<double> reference = render(kept, 2000);
    // The ramp is linear and already acts on the first sample: n = 119 is at half level and n =
    // 239 at zero. Sample 240 is in neither loop, which leaves room for rounding at the end of the
    // ramp.
    for (std::size_t n = 0; n < 240; ++n) {
        ASSERT_NEAR(during[n], reference[n] * (1.0 - (n + 1) / 240.0), 1e-12) << n;
    }
    for (std::size_t n = 241; n < during.size(); ++n) ASSERT_EQ(during[n], 0.0) << n;
    EXPECT_GT(peakOf(reference, 241), 0.05);  // the sound kept running underneath

    faded.trigger(1.0, 0.0);
    kept.trigger(1.0, 0.0);
    EXPECT_EQ(faded.state().fade, 1.0);
    EXPECT_EQ(faded.state().fadeStep, 0.0);
    // Both engines have rendered 3000 samples, so bit equality shows that the fade touched the
    // output alone and left voices and combs undisturbed.
    EXPECT_EQ(render(faded, 4000), render(kept, 4000));  // full level from the first sample
}

TEST(Engine, SecondHitHandsTheFirstToTheTail) {
    Engine engine = preparedEngine();
    engine.trigger(1.0, 0.0);
    render(engine, 48);  // 1 ms
    // The tail gain falls linearly from 1 to 0 in 3 ms, 144 samples, and the first hit starts it
    // as well: 1 - 48 / 144 = 2/3.
    EXPECT_NEAR(engine.state().tailGain[0], 2.0 / 3.0, 1e-12);
    // Taken by value, because the next trigger restarts this voice in place.
    const KickVoice first = engine.state().voices[0];
    engine.trigger(1.0, 0.0);
    EXPECT_EQ(engine.state().tailGain[0], 1.0);
    EXPECT_EQ(engine.state().tails[0].time, first.time);
    EXPECT_EQ(engine.state().tails[0].tone2, first.tone2);
    EXPECT_EQ(engine.state().voices[0].time, 0.0);
    render(engine, 143);
    EXPECT_GT(engine.state().tailGain[0], 0.0);
    const double tailTime = engine.state().tails[0].time;
    EXPECT_GT(tailTime, first.time);
    // 145 samples in all, one more than the ramp needs, so rounding cannot leave a trace of gain.
    render(engine, 2);  // 3 ms after the second hit
    EXPECT_EQ(engine.state().tailGain[0], 0.0);
    const double stopped = engine.state().tails[0].time;
    render(engine, 100);
    EXPECT_EQ(engine.state().tails[0].time, stopped);  // a tail at gain 0 no longer runs
}

TEST(Engine, RumbleOfEarlierHitsShowsWhenItsMixIsRaised) {
    Engine dry = preparedEngine(48000.0, {{rumbleDecayIndex, 2.5}});
    dry.trigger(1.0, 0.0);
    render(dry, 48000);  // the kick has ended; the combs still ring
    Engine wet = dry;
    // Raised on a copy, so both engines hold the same ringing combs and differ in the mix alone.
    // The peak is taken from sample 240, when the mix has covered 63 % of its glide.
    setPlain(wet, rumbleMixIndex, 100.0);
    const std::vector<double> withMix = render(wet, 480);
    const std::vector<double> without = render(dry, 480);
    EXPECT_LT(peakOf(without), 1e-3);
    EXPECT_GT(peakOf(withMix, 240), 1e-3);
}

TEST(Engine, DuckingDipsTheRumbleAtEachHit) {
    const std::vector<Setting> wet = {{rumbleMixIndex, 100}, {rumbleDecayIndex, 2.5}};
    Engine ducked = preparedEngine(48000.0, wet);
    Engine open = preparedEngine(48000.0, wet);
    setPlain(open, rumbleDuckingIndex, 0.0);
    for (Engine* e : {&ducked, &open}) {
        e->trigger(1.0, 0.0);
        render(*e, 24000);
    }
    // With the voices off, the second hit only restarts the ducking clock.
    for (Engine* e : {&ducked, &open}) {
        setPlain(*e, layerParam(kickA, enabledOffset), 0.0);
        setPlain(*e, layerParam(kickB, enabledOffset), 0.0);
        // Two time constants bring the layers' levels down to about 14 % before the hit, which
        // starts no new voice on a disabled layer.
        render(*e, 480);
        e->trigger(1.0, 0.0);
    }
    const double openPeak = peakOf(render(open, 480));
    const double duckedPeak = peakOf(render(ducked, 480));
    EXPECT_GT(openPeak, 1e-3);
    EXPECT_LT(duckedPeak, 0.5 * openPeak);
}

// Zero crossings upward between two sample indices, as a frequency.
double crossingFrequency(const std::vector<double>& x, std::size_t from, std::size_t to,
                         double rate) {
    std::vector<double> crossings;
    for (std::size_t n = from + 1; n < to; ++n) {
        // The strict and non-strict comparisons count a sample of exactly zero once, and silence
        // not at all. Unlike in peakOf, the end is not clamped, so it must not exceed the length.
        if (x[n - 1] < 0.0 && x[n] >= 0.0) {
            // Linear interpolation places the crossing between samples: from -1 to 3 it lies 0.25
            // of a step after the first.
            crossings.push_back(n - 1 + x[n - 1] / (x[n - 1] - x[n]));
        }
    }
    if (crossings.size() < 2) return 0.0;
    // k crossings span k - 1 periods: 100, 1023 and 1946 give 48000 * 2 / 1846 = 52.0 Hz.
    return rate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST(Engine, DefaultSoundIsAKick) {
    const double rate = 48000.0;
    Engine engine = preparedEngine(rate);
    engine.trigger(1.0, 0.0);
    const std::vector<double> hit = render(engine, static_cast<std::size_t>(6 * rate));
    const double peak = peakOf(hit);
    EXPECT_GT(peak, 0.2);
    EXPECT_LE(peak, 0.97);
    // The pitch starts well above the resting 52 Hz (averaged over the first 20 ms, the
    // sweep from 416 Hz gives about 95 Hz) and settles there.
    EXPECT_GT(crossingFrequency(hit, 0, 960, rate), 80.0);
    EXPECT_NEAR(crossingFrequency(hit, 9600, 19200, rate), 52.0, 2.0);
    // The hit has faded by 0.5 s and is exactly silent (and idle) a few seconds later.
    EXPECT_LT(peakOf(hit, 24000, 28800), 2e-3);
    // Exact zero is stricter than inaudible: a filter still ringing down would leave tiny values
    // here.
    EXPECT_EQ(peakOf(hit, static_cast<std::size_t>(5 * rate)), 0.0);
}

}  // namespace
}  // namespace tarrabel
