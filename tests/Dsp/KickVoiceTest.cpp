// The kick voice through its public interface, and its oscillator shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/Constants.h"
#include "Core/Parameters.h"
#include "Dsp/KickVoice.h"
#include "Dsp/stages/Oscillator.h"

namespace tarrabel {
namespace {

constexpr double sampleRate = 48000.0;
constexpr double rate = 2.0 * sampleRate;  // the voice runs at twice the sample rate

using PlainValues = std::array<double, paramCount>;

PlainValues defaults() {
    PlainValues values{};
    for (unsigned i = 0; i < paramCount; ++i)
        values[i] = plain(i, normalized(i, specs[i].defaultValue));
    return values;
}

// Kick A's defaults with some layer offsets changed (plain units).
PlainValues layerA(std::initializer_list<std::pair<unsigned, double>> changes) {
    PlainValues values = defaults();
    for (const auto& [offset, value] : changes) values[layerParam(kickA, offset)] = value;
    return values;
}

KickVoice started(const PlainValues& values, double velocity = 1.0, double semitones = 0.0) {
    KickVoice voice;
    voice.start(values, layerBaseA, velocity, semitones, sampleRate);
    return voice;
}

std::vector<double> render(KickVoice& voice, std::size_t steps) {
    std::vector<double> out(steps);
    for (double& x : out) x = voice.tick(rate);
    return out;
}

// A plain sine at a low, steady pitch: no sweep, no click, no drive, open tone.
PlainValues plainSine(double phaseDegrees) {
    return layerA({{pitchOffset, 25.0},
                   {pitchSweepOffset, 0.0},
                   {clickAmountOffset, 0.0},
                   {driveOffset, 0.0},
                   {toneOffset, 18000.0},
                   {attackOffset, 0.1},
                   {decayOffset, 3000.0},
                   {phaseOffset, phaseDegrees}});
}

TEST(KickVoice, ResetVoiceIsSilent) {
    KickVoice voice;
    for (const double x : render(voice, 100)) EXPECT_EQ(x, 0.0);
    EXPECT_EQ(voice.time, 0.0);
}

TEST(KickVoice, OffsetIsExactSilenceThenTheHitFromItsStart) {
    KickVoice delayed = started(layerA({{startDelayOffset, 30.0}}));
    // Steps whose time, summed step by step the voice's way, is still before the offset.
    const double offset = 30.0 * 0.001;
    std::size_t waiting = 0;
    double t0 = 0.0;
    for (; t0 - offset < 0.0; t0 += 1.0 / rate) ++waiting;
    EXPECT_NEAR(static_cast<double>(waiting), offset * rate, 1.0);
    // The running sum lands within a step of the offset, so the hit starts within a step of
    // t = 0; the same hit started without offset at that time gives the same samples.
    const double firstTime = t0 - offset;
    ASSERT_GE(firstTime, 0.0);
    ASSERT_LT(firstTime, 1.0 / rate);
    KickVoice direct = started(defaults());
    direct.time = firstTime;

    const std::vector<double> late = render(delayed, waiting + 4000);
    const std::vector<double> early = render(direct, 4000);
    for (std::size_t n = 0; n < waiting; ++n) ASSERT_EQ(late[n], 0.0) << n;
    double peak = 0.0;
    for (std::size_t m = 0; m < early.size(); ++m) {
        ASSERT_NEAR(late[waiting + m], early[m], 1e-9) << m;
        peak = std::max(peak, std::fabs(early[m]));
    }
    EXPECT_GT(peak, 0.1);
}

struct EndCase {
    double attack, hold, decay, offset;  // ms
    double end;                          // s after start
};

TEST(KickVoice, EndsAfterAttackHoldDecayAndTheFade) {
    const EndCase cases[] = {
        {0.1, 0.0, 35.0, 0.0, 0.0601},
        {0.1, 0.0, 35.0, 10.0, 0.0701},
        {20.0, 80.0, 3000.0, 30.0, 3.155},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.end);
        KickVoice voice = started(layerA({{attackOffset, c.attack},
                                          {holdOffset, c.hold},
                                          {decayOffset, c.decay},
                                          {startDelayOffset, c.offset}}));
        std::size_t steps = 0;
        while (voice.active && steps < 10 * static_cast<std::size_t>(rate)) {
            voice.tick(rate);
            ++steps;
        }
        ASSERT_FALSE(voice.active);
        // The ending step began after the end time; the one before it did not.
        const double begin = voice.time - 1.0 / rate;
        EXPECT_GT(begin, c.end - 1e-9);
        EXPECT_LE(begin - 1.0 / rate, c.end + 1e-9);
        EXPECT_EQ(voice.tick(rate), 0.0);
    }
}

TEST(KickVoice, PhaseSetsTheStartOfTheCycle) {
    EXPECT_EQ(started(plainSine(90.0)).phase, 0.25);
    EXPECT_EQ(started(plainSine(360.0)).phase, 0.0);
    EXPECT_EQ(started(plainSine(0.0)).phase, 0.0);

    // 1 ms into a 25 Hz sine: near its peak when started at 90 degrees, near zero at 0.
    KickVoice cosine = started(plainSine(90.0));
    KickVoice sine = started(plainSine(0.0));
    const std::size_t at = static_cast<std::size_t>(0.001 * rate);
    EXPECT_GT(render(cosine, at).back(), 0.9);
    EXPECT_LT(render(sine, at).back(), 0.3);

    KickVoice full = started(plainSine(360.0));
    KickVoice zero = started(plainSine(0.0));
    EXPECT_EQ(render(full, 5000), render(zero, 5000));
}

TEST(KickVoice, InvertedPolarityNegatesEverySample) {
    KickVoice normal = started(layerA({{clickAmountOffset, 100.0}}));
    KickVoice inverted = started(layerA({{clickAmountOffset, 100.0}, {polarityOffset, 1.0}}));
    const std::vector<double> a = render(normal, 20000);
    const std::vector<double> b = render(inverted, 20000);
    for (std::size_t n = 0; n < a.size(); ++n) ASSERT_EQ(b[n], -a[n]) << n;
}

TEST(KickVoice, EveryHitRepeatsTheSameSamplesClickIncluded) {
    const PlainValues values = layerA({{clickAmountOffset, 100.0}});
    KickVoice voice = started(values);
    const std::vector<double> first = render(voice, 3000);
    voice.start(values, layerBaseA, 1.0, 0.0, sampleRate);  // mid-hit restart
    EXPECT_EQ(render(voice, 3000), first);
    KickVoice other = started(values);
    EXPECT_EQ(render(other, 3000), first);
}

TEST(KickVoice, DisabledAtTheHitStaysSilent) {
    KickVoice voice = started(layerA({{enabledOffset, 0.0}}));
    EXPECT_FALSE(voice.active);
    for (const double x : render(voice, 1000)) ASSERT_EQ(x, 0.0);
}

TEST(KickVoice, VelocityScalesByTheSensitivity) {
    PlainValues values = defaults();
    values[velocitySensitivityIndex] = 60.0;
    KickVoice soft;
    soft.start(values, layerBaseA, 0.5, 0.0, sampleRate);
    EXPECT_DOUBLE_EQ(soft.velocityGain, 0.4 + 0.6 * 0.5);
    values[velocitySensitivityIndex] = 0.0;
    soft.start(values, layerBaseA, 0.5, 0.0, sampleRate);
    EXPECT_EQ(soft.velocityGain, 1.0);
}

TEST(KickVoice, FrequencyIsCappedAt042OfTheRate) {
    // 180 Hz, four octaves of sweep and five of key offset: far above the cap at first.
    KickVoice capped = started(layerA({{pitchOffset, 180.0}, {pitchSweepOffset, 60.0}}), 1.0, 60.0);
    capped.tick(rate);
    EXPECT_DOUBLE_EQ(capped.phase, 40320.0 / rate);

    KickVoice free = started(layerA({{pitchOffset, 100.0}, {pitchSweepOffset, 0.0}}));
    free.tick(rate);
    EXPECT_DOUBLE_EQ(free.phase, 100.0 / rate);
    EXPECT_DOUBLE_EQ(started(layerA({{pitchOffset, 100.0}}), 1.0, 12.0).frequency, 200.0);
}

// The kernels render a voice a span at a time; any split into spans must give the samples
// of single steps bit for bit, through the start delay, the end of the click and the end
// of the hit.
TEST(KickVoice, SpansMatchSingleSteps) {
    for (int wave = 0; wave < 4; ++wave) {
        for (const double offset : {0.0, 0.005, 0.0157}) {  // ms: odd and even waits
            SCOPED_TRACE(testing::Message() << "waveform " << wave << ", offset " << offset);
            const PlainValues values = layerA({{waveformOffset, double(wave)},
                                               {startDelayOffset, offset},
                                               {decayOffset, 35.0},
                                               {decayCurveOffset, 0.6},
                                               {clickAmountOffset, 60.0}});
            KickVoice single = started(values);
            const std::vector<double> expected = render(single, 7000);  // past the end
            EXPECT_FALSE(single.active);
            for (const int span : {3, 64, 200, 7000}) {
                KickVoice spanned = started(values);
                std::vector<double> out(expected.size());
                for (std::size_t n = 0; n < out.size(); n += span) {
                    spanned.render(rate, out.data() + n,
                                   static_cast<int>(std::min<std::size_t>(span, out.size() - n)));
                }
                EXPECT_EQ(out, expected) << "spans of " << span;
                EXPECT_FALSE(spanned.active);
            }
        }
    }
}

// The oscillator shapes at one phase, through the baseline's two lanes.
using Lanes = xsimd::batch<double, xsimd::sse2>;
double triangleAt(double p, double f, double limit) {
    return oscillator::triangle<xsimd::sse2>(Lanes(p), Lanes(f), limit).get(0);
}
double square(double p, double dt) {
    return oscillator::square<xsimd::sse2>(Lanes(p), Lanes(dt)).get(0);
}
double saw(double p, double dt) { return oscillator::saw<xsimd::sse2>(Lanes(p), Lanes(dt)).get(0); }
double blep(double x, double dt) {
    return oscillator::blep<xsimd::sse2>(Lanes(x), Lanes(dt), Lanes(1.0 / dt)).get(0);
}

// The band-limited triangle against its series, summed term by term.
double triangleSeries(double p, int highest) {
    double sum = 0.0;
    for (int k = 1; k <= highest; k += 2) {
        const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
        sum += sign * std::sin(k * 2.0 * pi * p) / (k * k);
    }
    return sum * 8.0 / (pi * pi);
}

TEST(Oscillator, TriangleSumsHarmonicsBelowTheLimit) {
    const double limit = 0.44 * rate;  // 42240 Hz at 48 kHz
    struct Case {
        double f;
        int highest;
    };
    const Case cases[] = {
        {3000.0, 13},        // 15 * 3000 = 45000 is over the limit
        {limit / 13.0, 11},  // exactly at the limit is out
        {limit / 15.1, 15},  // all eight
        {limit / 2.0, 1},    // the fundamental alone
        {20000.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        for (double p = 0.0; p < 1.0; p += 0.0371) {
            EXPECT_NEAR(triangleAt(p, c.f, limit), triangleSeries(p, c.highest), 1e-14) << p;
        }
    }
    // One harmonic more or less shows: the limit is not a formality.
    EXPECT_GT(std::fabs(triangleSeries(0.05, 13) - triangleSeries(0.05, 15)), 3e-3);
}

TEST(Oscillator, SquareHasFlatPlateausAndCorrectedSteps) {
    const double dt = 55.0 / rate;
    struct Case {
        double p, value;
    };
    const Case cases[] = {
        {0.0, 0.0},  // the rising step, halfway
        {0.5, 0.0},  // the falling step, halfway
        {0.25, 1.0},
        {0.75, -1.0},
        {2 * dt, 1.0},
        {0.5 - 2 * dt, 1.0},
        {0.5 + 2 * dt, -1.0},
        {1.0 - 2 * dt, -1.0},
        {0.5 * dt, 0.75},         // 1 + (2y - y^2 - 1) with y = 1/2
        {0.5 + 0.5 * dt, -0.75},  // -1 - (2y - y^2 - 1)
    };
    for (const Case& c : cases) EXPECT_NEAR(square(c.p, dt), c.value, 1e-12) << c.p;
    // Antisymmetric about the half cycle, steps included.
    for (double p = 0.0; p < 0.5; p += 0.013)
        EXPECT_NEAR(square(p + 0.5, dt), -square(p, dt), 1e-12);
}

TEST(Oscillator, SawRampsWithACorrectedReset) {
    const double dt = 0.01;
    EXPECT_NEAR(saw(0.0, dt), 0.0, 1e-15);
    EXPECT_NEAR(saw(0.5, dt), 0.0, 1e-15);
    EXPECT_NEAR(saw(0.25, dt), -0.5, 1e-15);
    EXPECT_NEAR(saw(0.995, dt), 2 * 0.995 - 1 - blep(0.995, dt), 1e-15);
    EXPECT_LT(std::fabs(saw(0.999, dt)), 0.2);  // no jump left just before the reset
}

}  // namespace
}  // namespace tarrabel
