// The engine's benchmark cases, shared by the timed benchmark and the profile driver: the
// default kick every 500 ms at 48 and 96 kHz, the heavy settings hit every 2 ms (so every
// tail runs), every layer option at its most expensive hit every 125 ms, and silence; and
// the loop that renders one of them span by span between its hits. Main thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Core/Parameters.h"

namespace tarrabel {

using Settings = std::vector<std::pair<unsigned, double>>;  // index, plain value

struct EngineCase {
    const char* name;
    double rate;
    Settings settings;
    double hitSpacing;  // s; 0: never
};

inline Settings bothLayers(std::initializer_list<std::pair<unsigned, double>> offsets) {
    Settings settings;
    for (const Layer layer : {kickA, kickB})
        for (const auto& [offset, value] : offsets)
            settings.emplace_back(layerParam(layer, offset), value);
    return settings;
}

inline Settings operator+(Settings a, const Settings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const std::vector<EngineCase>& engineCases() {
    static const std::vector<EngineCase> list{
        {"default", 48000.0, {}, 0.5},
        {"default96k", 96000.0, {}, 0.5},
        {"worst", 48000.0,
         bothLayers({{waveformOffset, 1.0}}) +
             Settings{{rumbleMixIndex, 100.0}, {crusherMixIndex, 100.0}},
         0.002},
        {"mostExpensive", 48000.0,
         bothLayers({{waveformOffset, 1.0},
                     {decayCurveOffset, 3.0},
                     {clickLengthOffset, 25.0},
                     {clickAmountOffset, 100.0},
                     {pitchSweepOffset, 60.0},
                     {pitchDecayOffset, 500.0},
                     {decayOffset, 3000.0}}) +
             Settings{{rumbleMixIndex, 100.0}, {crusherMixIndex, 100.0}},
         0.125},
        {"silence", 48000.0, {}, 0.0},
    };
    return list;
}

// Gives an engine (the real one or the reference) the case's settings.
template <class E>
void applyCase(E& engine, const EngineCase& c) {
    for (const auto& [index, value] : c.settings)
        engine.setParameter(index, normalized(index, value));
}

// Renders `count` samples of the case into `out` through render(engine, out, n) for each
// span between hits; `untilHit` (samples to the next hit, 0: one is due) carries the hit
// grid from one call to the next.
template <class E, class Render>
void renderCase(E& engine, const EngineCase& c, double* out, std::size_t count,
                std::size_t& untilHit, Render&& render) {
    const auto hitSpacing = static_cast<std::size_t>(c.hitSpacing * c.rate);
    std::size_t n = 0;
    while (n < count) {
        if (hitSpacing != 0 && untilHit == 0) {
            engine.trigger(1.0, 0.0);
            untilHit = hitSpacing;
        }
        const std::size_t span = hitSpacing == 0 ? count - n : std::min(count - n, untilHit);
        render(engine, out + n, span);
        n += span;
        if (hitSpacing != 0) untilHit -= span;
    }
}

}  // namespace tarrabel
