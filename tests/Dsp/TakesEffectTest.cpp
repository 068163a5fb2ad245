// The parameter table's word on when a change is heard, held against the engine: a change
// during a hit either alters that hit at once (live) or only the hit after it (next hit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/ParamRoles.h"
#include "Dsp/Engine.h"

namespace tarrabel {
namespace {

constexpr double rate = 48000.0;
constexpr std::size_t hitSamples = 6000;
constexpr std::size_t changeAt = 1500;

// The default sound with the crusher and rumble mixed in, so that their settings are heard.
SoundValues audibleSound() {
    SoundValues sound = defaultSound();
    sound[crusherMixIndex] = 0.5;
    sound[rumbleMixIndex] = 0.5;
    return sound;
}

// A value well away from the current one.
double otherValue(double value) { return value < 0.5 ? 0.85 : 0.15; }

// Two hits (note 48 at velocity 0.5, so that tuning and velocity matter); `index` changes
// `changeAt` samples into the first hit when `change` is set.
std::vector<double> play(unsigned index, bool change) {
    Engine engine;
    engine.prepare(rate);
    engine.reset();
    const SoundValues sound = audibleSound();
    engine.setSound(sound);
    std::vector<double> out(2 * hitSamples);
    engine.noteOn(48, 0.5);
    engine.render(out.data(), changeAt);
    if (change) engine.setParameter(index, otherValue(sound[index]));
    engine.render(out.data() + changeAt, hitSamples - changeAt);
    engine.noteOn(48, 0.5);
    engine.render(out.data() + hitSamples, hitSamples);
    return out;
}

bool differ(const std::vector<double>& a, const std::vector<double>& b, std::size_t from,
            std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (std::abs(a[i] - b[i]) > 1e-9) return true;
    return false;
}

TEST(TakesEffect, EverySoundParameterActsWhenTheTableSays) {
    for (unsigned index = 0; index < soundParamCount; ++index) {
        SCOPED_TRACE(paramTitle(index));
        const std::vector<double> steady = play(index, false);
        const std::vector<double> changed = play(index, true);
        EXPECT_FALSE(differ(steady, changed, 0, changeAt));
        const bool heardAtOnce = differ(steady, changed, changeAt, hitSamples);
        const bool heardNextHit = differ(steady, changed, hitSamples, 2 * hitSamples);
        EXPECT_TRUE(heardNextHit);
        EXPECT_EQ(heardAtOnce, takesEffect(index) == TakesEffect::live);
    }
}

}  // namespace
}  // namespace tarrabel
