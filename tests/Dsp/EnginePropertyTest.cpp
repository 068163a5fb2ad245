// Every parameter across its range, and random combinations, at every supported kind of
// rate: no NaN, infinity or subnormal number ever appears in a filter state or the output
// (every output sample is checked, the states after every chunk the engine renders).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Dsp/Engine.h"
#include "EngineDriver.h"

namespace tarrabel {
namespace {

constexpr double rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000};

// Empty when every value is a normal number or zero; else the first offender's name.
std::string badValue(const Engine& engine, double out) {
    const EngineState& e = engine.state();
    auto bad = [](double x) { return !std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL; };
    if (bad(out)) return "output";
    for (const KickVoice* v : {&e.voices[0], &e.voices[1], &e.tails[0], &e.tails[1]}) {
        for (double x : {v->time, v->phase, v->clickLow, v->clickHigh, v->tone1, v->tone2}) {
            if (bad(x)) return "voice state";
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (bad(e.level[i]) || bad(e.tailGain[i])) return "layer gain";
    }
    for (std::size_t i = 0; i < e.combs.size(); ++i) {
        const std::vector<double>& line = e.combs[i];
        const double written = line[(e.combIndex[i] + line.size() - 1) % line.size()];
        if (bad(e.combLow[i]) || bad(written)) return "comb";
    }
    for (double x : {e.rumbleLow, e.rumbleHigh, e.masterTone1, e.masterTone2, e.dcIn, e.dcOut,
                     e.outputGain, e.rumbleMix, e.fade, e.sinceHit}) {
        if (bad(x)) return "master state";
    }
    return {};
}

// Renders `n` samples in spans of the engine's chunk, checking every output sample and the
// states after each span.
std::string renderClean(Engine& engine, std::size_t n, std::size_t& at) {
    std::array<double, Engine::chunk> out{};
    for (std::size_t done = 0; done < n;) {
        const std::size_t span = std::min(out.size(), n - done);
        engine.render(out.data(), span);
        for (std::size_t k = 0; k < span; ++k) {
            std::string bad = badValue(engine, out[k]);
            if (!bad.empty()) {
                at += done + k;
                return bad;
            }
        }
        done += span;
    }
    at += n;
    return {};
}

// Renders `seconds` with hits at 0 and 40 % and a fade at 90 %.
void expectClean(Engine& engine, double seconds, const std::string& what) {
    const auto length = static_cast<std::size_t>(seconds * engine.sampleRate());
    const std::size_t second = length * 4 / 10;
    const std::size_t fade = length * 9 / 10;
    std::size_t at = 0;
    engine.trigger(1.0, 0.0);
    std::string bad = renderClean(engine, second, at);
    if (bad.empty()) {
        engine.trigger(0.3, 0.0);
        bad = renderClean(engine, fade - second, at);
    }
    if (bad.empty()) {
        engine.fadeOut();
        bad = renderClean(engine, length - fade, at);
    }
    if (!bad.empty()) ADD_FAILURE() << what << ": " << bad << " at sample " << at;
}

void setNormalized(Engine& engine, unsigned index, double v) { engine.setParameter(index, v); }

TEST(EngineProperties, EachParameterAcrossItsRange) {
    for (const double rate : rates) {
        for (unsigned index = 0; index < paramCount; ++index) {
            if (index == allSoundsOffIndex || index == auditionTriggerIndex) continue;
            for (const double v : {0.0, 0.37, 1.0}) {
                Engine engine;
                engine.prepare(rate);
                engine.reset();
                setNormalized(engine, index, v);
                expectClean(engine, 0.12,
                            std::to_string(rate) + " Hz, parameter " + std::to_string(index) +
                                " = " + std::to_string(v));
            }
        }
    }
}

TEST(EngineProperties, RandomCombinations) {
    std::mt19937 random(20251222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double rate : rates) {
        for (int combination = 0; combination < 6; ++combination) {
            Engine engine;
            for (unsigned i = 0; i < soundParamCount; ++i) engine.setParameter(i, unit(random));
            engine.setParameter(bypassIndex, unit(random) < 0.2 ? 1.0 : 0.0);
            engine.prepare(rate);
            engine.reset();
            expectClean(engine, 0.3,
                        std::to_string(rate) + " Hz, combination " + std::to_string(combination));
        }
    }
}

// Long decays to silence are where subnormal numbers would appear: gains gliding to 0 and
// filters ringing down after the sound has gone.
TEST(EngineProperties, LongDecaysToSilenceStayClean) {
    const std::vector<Setting> settings = {{rumbleMixIndex, 100},
                                           {rumbleDecayIndex, 2.5},
                                           {layerParam(kickA, enabledOffset), 0},
                                           {layerParam(kickB, decayOffset), 35},
                                           {layerParam(kickB, toneOffset), 150},
                                           {masterToneIndex, 500},
                                           {layerParam(kickB, pitchOffset), 25}};
    for (const double rate : rates) {
        Engine engine;
        applySettings(engine, settings);
        engine.prepare(rate);
        engine.reset();
        engine.trigger(1.0, 0.0);
        setNormalized(engine, bypassIndex, 1.0);  // the output gain glides to 0 as well
        std::size_t at = 0;
        const std::string bad = renderClean(engine, static_cast<std::size_t>(6.0 * rate), at);
        ASSERT_TRUE(bad.empty()) << rate << " Hz: " << bad << " at sample " << at;
        EXPECT_EQ(engine.state().outputGain, 0.0);
        EXPECT_EQ(engine.state().level[0], 0.0);
    }
}

}  // namespace
}  // namespace tarrabel
