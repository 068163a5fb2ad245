// The optimised engine against the formulas evaluated as written, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "Dsp/Engine.h"
#include "EngineDriver.h"
#include "ReferenceEngine.h"

namespace tarrabel {
namespace {

// An absolute limit on the difference between two output samples, not a relative one, so it is
// equally strict in loud and quiet passages.
constexpr double tolerance = 1e-9;

// One render shared by both engines. Event positions are sample numbers, so changing rate alone
// moves the events in time, and one at or beyond rate * seconds is never applied.
struct MatchCase {
    std::string name;
    double rate;
    double seconds;
    std::vector<Setting> settings;
    std::vector<Event> events;  // at: samples at `rate`
};

// Appends b to a copy of a. applySettings works from front to back, so when both sides set the
// same index the right-hand one wins.
std::vector<Setting> operator+(std::vector<Setting> a, const std::vector<Setting>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Truncates to whole samples: 0.25 s at 48000 is sample 12000. Buffer lengths and hit spacings
// both come from here, so the two engines always render the same number of samples.
std::size_t at(double rate, double seconds) { return static_cast<std::size_t>(rate * seconds); }

// The spacing must come to at least one sample, because hitsEvery advances by it and would never
// reach the end with 0.
std::vector<Event> hitsEverySeconds(double rate, double spacing, double seconds) {
    return hitsEvery(at(rate, spacing), at(rate, seconds));
}

// Triangle on both layers with rumble and crusher fully mixed in, so neither effect can be left
// out of the work. It is reused at low and high sample rates.
std::vector<Setting> worstCase() {
    return bothLayers(waveformOffset, 1) +
           std::vector<Setting>{{rumbleMixIndex, 100}, {crusherMixIndex, 100}};
}

// Each name becomes part of a test name, so it must be unique and use only letters, digits and
// underscores. EngineSpans picks entry 1 by position, so worst_case has to stay second.
std::vector<MatchCase> cases() {
    std::vector<MatchCase> list;
    list.push_back({"default", 48000, 1.2, {}, hitsEverySeconds(48000, 0.5, 1.2)});
    // A hit every 96 samples over 12000 samples, 125 in all, so each one lands on the sound of the
    // hits before it.
    list.push_back({"worst_case", 48000, 0.25, worstCase(), hitsEverySeconds(48000, 0.002, 0.25)});
    for (int wave = 0; wave < 4; ++wave) {
        std::string name = "waveform_";
        name += std::to_string(wave);
        list.push_back({name, 44100, 0.6, bothLayers(waveformOffset, wave),
                        hitsEverySeconds(44100, 0.25, 0.6)});
    }
    list.push_back({"triangle_high_keys",
                    48000,
                    0.4,
                    bothLayers(waveformOffset, 1) + bothLayers(pitchOffset, 180),
                    {{0, Event::hit, 0, 1.0, 40.0}, {9600, Event::hit, 0, 0.7, 24.0}}});
    // The last two events change the mix and the decay long after the second hit, which checks
    // that a running tail follows parameter changes just as the reference does.
    list.push_back({"rumble",
                    96000,
                    1.0,
                    {{rumbleMixIndex, 100},
                     {rumbleDecayIndex, 2.5},
                     {rumbleToneIndex, 1200},
                     {rumbleDuckingIndex, 100}},
                    {{0, Event::hit, 0, 1.0},
                     {19200, Event::hit, 0, 0.5},
                     {40000, Event::set, rumbleMixIndex, 30},
                     {60000, Event::set, rumbleDecayIndex, 0.15}}});
    // The mix goes to 100 only half a second after the hit. From then on the output shows the
    // rumble state built up earlier, so an engine that skipped that work while the mix was lower
    // would no longer match.
    list.push_back({"rumble_raised_later",
                    48000,
                    1.0,
                    {{rumbleToneIndex, 80}},
                    {{0, Event::hit, 0, 1.0}, {24000, Event::set, rumbleMixIndex, 100}}});
    list.push_back({"crusher_4_bits_half",
                    48000,
                    0.5,
                    {{crusherMixIndex, 50}, {bitDepthIndex, 4}},
                    hitsEverySeconds(48000, 0.2, 0.5)});
    // Goes from the finest depth to a coarse one at sample 12000 without a new hit, so the change
    // has to take effect in the middle of a sound.
    list.push_back({"crusher_16_bits_full",
                    48000,
                    0.5,
                    {{crusherMixIndex, 100}, {bitDepthIndex, 16}, {masterDriveIndex, 18}},
                    {{0, Event::hit, 0, 1.0}, {12000, Event::set, bitDepthIndex, 7}}});
    // The second bypass comes only 100 samples after a hit, about 2 ms, while the first switches
    // off and on again during a longer stretch.
    list.push_back({"bypass_toggles",
                    48000,
                    0.6,
                    {},
                    {{0, Event::hit, 0, 1.0},
                     {4800, Event::set, bypassIndex, 1},
                     {9600, Event::set, bypassIndex, 0},
                     {12000, Event::hit, 0, 1.0},
                     {12100, Event::set, bypassIndex, 1}}});
    list.push_back({"level_changes",
                    48000,
                    0.5,
                    {},
                    {{0, Event::hit, 0, 1.0},
                     {1440, Event::set, layerParam(kickB, enabledOffset), 0},
                     {2400, Event::set, layerParam(kickA, levelOffset), -60},
                     {4800, Event::set, layerParam(kickA, levelOffset), 3},
                     {7200, Event::set, layerParam(kickB, enabledOffset), 1},
                     {9600, Event::set, outputIndex, 0},
                     {12000, Event::set, outputIndex, -36}}});
    // The hits and fades at 7200, 7300 and 7400 are 100 samples apart, so a fade starts right
    // after a hit and another hit follows soon after that fade.
    list.push_back({"fades",
                    48000,
                    0.5,
                    {{rumbleMixIndex, 60}},
                    {{0, Event::hit, 0, 1.0},
                     {2400, Event::fadeOut},
                     {7200, Event::hit, 0, 1.0},
                     {7300, Event::fadeOut},
                     {7400, Event::hit, 0, 0.2},
                     {20000, Event::fadeOut}}});
    list.push_back({"extremes_hot",
                    48000,
                    0.5,
                    bothLayers(driveOffset, 30) + bothLayers(pitchSweepOffset, 60) +
                        bothLayers(pitchDecayOffset, 2) + bothLayers(clickAmountOffset, 100) +
                        std::vector<Setting>{{masterDriveIndex, 18}, {masterToneIndex, 500}},
                    {{0, Event::hit, 0, 1.0, 30.0}, {9000, Event::hit, 0, 1.0, -2.0}}});
    // Gives the two layers different values, so that mixing up their settings would show as a
    // difference. Equal settings on both would hide it.
    list.push_back({"curves_and_timing", 48000, 0.6,
                    std::vector<Setting>{{layerParam(kickA, decayCurveOffset), 0.4},
                                         {layerParam(kickB, decayCurveOffset), 3},
                                         {layerParam(kickA, startDelayOffset), 30},
                                         {layerParam(kickB, phaseOffset), 90},
                                         {layerParam(kickB, polarityOffset), 1},
                                         {layerParam(kickA, attackOffset), 20},
                                         {layerParam(kickA, holdOffset), 80},
                                         {layerParam(kickB, pitchDecayOffset), 500},
                                         {layerParam(kickA, clickLengthOffset), 25},
                                         {layerParam(kickB, clickLengthOffset), 0.3}},
                    hitsEverySeconds(48000, 0.3, 0.6)});
    list.push_back({"square_and_saw_long",
                    22050,
                    3.2,
                    std::vector<Setting>{{layerParam(kickA, waveformOffset), 2},
                                         {layerParam(kickB, waveformOffset), 3},
                                         {layerParam(kickA, decayOffset), 3000},
                                         {layerParam(kickB, decayOffset), 3000},
                                         {layerParam(kickB, pitchOffset), 180}},
                    {{0, Event::hit, 0, 1.0, 12.0}}});
    // The tone of 18000 lies far above half of this sample rate, which is 4000, so the engine has
    // to handle an unreachable cutoff just as the reference does.
    list.push_back({"low_rate", 8000, 0.8, worstCase() + bothLayers(toneOffset, 18000),
                    hitsEverySeconds(8000, 0.1, 0.8)});
    list.push_back(
        {"rate_192k", 192000, 0.4, {{rumbleMixIndex, 40}}, hitsEverySeconds(192000, 0.15, 0.4)});
    list.push_back({"rate_384k", 384000, 0.3, worstCase(), hitsEverySeconds(384000, 0.1, 0.3)});
    // The loudest hit sits between two softer ones, so the effect of velocity is checked both
    // rising and falling, at full sensitivity.
    list.push_back(
        {"velocity_and_sensitivity",
         44100,
         0.4,
         {{velocitySensitivityIndex, 100}},
         {{0, Event::hit, 0, 0.1}, {4410, Event::hit, 0, 1.0}, {8820, Event::hit, 0, 0.5}}});
    return list;
}

// The render loops look only at the next event and apply it when its sample equals n, so an event
// out of order would be passed over and block those behind it. The sort is stable so that events
// on the same sample keep their written order, such as a parameter change before a hit.
std::vector<Event> sortedEvents(const MatchCase& c) {
    std::vector<Event> events = c.events;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return events;
}

// The case through the engine on `path`, in spans of at most `span` samples between events,
// as the processor drives it; span 0: a tick at a time.
std::vector<double> renderEngine(const MatchCase& c, SimdPath path, std::size_t span) {
    Engine engine;
    // Settings go in before prepare and reset, and renderReference uses the same order. Both
    // engines therefore start from the same settings, with no parameter change during the render
    // that the script does not ask for.
    applySettings(engine, c.settings);
    engine.prepare(c.rate, path);
    engine.reset();
    const std::vector<Event> events = sortedEvents(c);
    std::vector<double> out(at(c.rate, c.seconds));
    std::size_t next = 0;
    for (std::size_t n = 0; n < out.size();) {
        // Events due at n are applied before sample n is rendered, several in a row if they share
        // the sample.
        for (; next < events.size() && events[next].at == n; ++next) apply(engine, events[next]);
        // A span stops at the next event even if it could run longer. With 512 and an event at
        // 4800, the span starting at 4608 ends at 4800 instead of 5120, and the event is applied
        // before rendering goes on.
        std::size_t until = std::min(out.size(), n + std::max<std::size_t>(span, 1));
        if (next < events.size()) until = std::min(until, events[next].at);
        if (span == 0) {
            const StereoSample sample = engine.tick();
            // render writes a single channel, so the tick path must show that left and right agree
            // before it keeps only the left one.
            EXPECT_EQ(sample.left, sample.right);
            out[n++] = sample.left;
            continue;
        }
        // until is always greater than n here: the events at n are already consumed and the next
        // one lies later, so each call renders at least one sample and the loop moves on.
        engine.render(out.data() + n, until - n);
        n = until;
    }
    return out;
}

// Ticks sample by sample and takes no instruction set, so both paths of a case are held to the
// same expected output.
std::vector<double> renderReference(const MatchCase& c) {
    ReferenceEngine reference;
    applySettings(reference, c.settings);
    reference.prepare(c.rate);
    reference.reset();
    const std::vector<Event> events = sortedEvents(c);
    std::vector<double> out(at(c.rate, c.seconds));
    std::size_t next = 0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        for (; next < events.size() && events[next].at == n; ++next) apply(reference, events[next]);
        out[n] = reference.tick();
    }
    return out;
}

class EngineMatchesReference : public testing::TestWithParam<std::tuple<MatchCase, SimdPath>> {};

// Every sample within the tolerance on each instruction set, and the same bytes whatever
// the spans the engine is asked to render.
TEST_P(EngineMatchesReference, EverySampleWithinToleranceInSpansOfAnySize) {
    const auto& [c, path] = GetParam();
    // Has to come before the first render, because running AVX2 code on a processor without it
    // would crash the whole test program rather than fail one test.
    if (path == SimdPath::avx2 && !avx2Supported()) GTEST_SKIP() << "no AVX2 and FMA here";
    const std::vector<double> out = renderEngine(c, path, 512);
    const std::vector<double> expected = renderReference(c);
    double worst = 0.0;
    std::size_t worstAt = 0;
    double peak = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double diff = std::fabs(out[n] - expected[n]);
        if (!(diff <= worst)) {
            worst = diff;
            worstAt = n;
        }
        peak = std::max(peak, std::fabs(expected[n]));
    }
    EXPECT_LE(worst, tolerance) << "at sample " << worstAt;
    EXPECT_GT(peak, 0.01);  // the render is not silence
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", worst);
    // Stores the largest difference in the test report even when the test passes, so a slow drift
    // towards the tolerance can be seen.
    RecordProperty("max_difference", text);
    // Compared with the 512 render exactly and without tolerance, so state carried from one span
    // to the next must not depend on where the spans end. Span 1 still goes through render, not
    // tick.
    for (const std::size_t span : {1, 4096}) {
        EXPECT_TRUE(renderEngine(c, path, span) == out) << "spans of " << span;
    }
}

INSTANTIATE_TEST_SUITE_P(Renders, EngineMatchesReference,
                         testing::Combine(testing::ValuesIn(cases()),
                                          testing::Values(SimdPath::baseline, SimdPath::avx2)),
                         [](const testing::TestParamInfo<std::tuple<MatchCase, SimdPath>>& info) {
                             // The suffix keeps the two paths of a case apart, as in rumble_avx2
                             // and rumble_baseline. Without it both would get the same name, which
                             // GoogleTest rejects.
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == SimdPath::avx2 ? "_avx2"
                                                                               : "_baseline");
                         });

// tick, the one-sample render the tests use, is the same code as any span.
TEST(EngineSpans, TickIsARenderOfOneSample) {
    const MatchCase c = cases()[1];  // every tail running
    // The second path is chosen at run time, so no skip is needed. Where it turns out to be the
    // baseline, the loop simply checks that path twice.
    for (const SimdPath path : {SimdPath::baseline, bestSimdPath()}) {
        const std::vector<double> ticked = renderEngine(c, path, 0);
        // This case has a hit every 96 samples and spans end at events, so render gets 96 samples
        // at a time here, against one at a time for tick.
        EXPECT_TRUE(ticked == renderEngine(c, path, 333));
    }
}

}  // namespace
}  // namespace tarrabel
