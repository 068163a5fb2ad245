// The audio thread's calls (render, tick, trigger, update, reset) allocate nothing: the
// program links the counting global operator new.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "Dsp/Engine.h"
#include "EngineDriver.h"

namespace tarrabel {
namespace {

TEST(EngineRealTime, RenderTriggerUpdateAndResetDoNotAllocate) {
    for (const SimdPath path : {SimdPath::baseline, SimdPath::avx2}) {
        Engine engine;
        applySettings(engine, {{layerParam(kickA, waveformOffset), 1},
                               {layerParam(kickB, waveformOffset), 2},
                               {layerParam(kickA, decayCurveOffset), 2.5},
                               {rumbleMixIndex, 100},
                               {crusherMixIndex, 60}});
        engine.prepare(96000.0, path);  // sizes the delay lines: allowed to allocate
        engine.reset();
        std::vector<double> out(4096);
        double sum = 0.0;
        {
            test::CountingScope scope;
            // Spans of every size up to 4096 between the events, and single ticks.
            for (int n = 0, span = 1; n < 96000; n += span, span = span * 7 % 4099 + 1) {
                if (n % 700 < span) engine.trigger(0.8, n % 1400 < span ? 0.0 : 7.0);
                if (n >= 20000 && n - span < 20000) setPlain(engine, masterDriveIndex, 12.0);
                if (n >= 30000 && n - span < 30000) setPlain(engine, bypassIndex, 1.0);
                if (n >= 40000 && n - span < 40000) engine.fadeOut();
                if (n >= 50000 && n - span < 50000) engine.reset();
                engine.render(out.data(), static_cast<std::size_t>(span));
                sum += out[0] + engine.tick().left;
            }
            EXPECT_EQ(scope.count(), 0u);
            // The counter works: growing the delay lines for a higher rate allocates.
            engine.prepare(192000.0, path);
            EXPECT_GT(scope.count(), 0u);
        }
        EXPECT_TRUE(std::isfinite(sum));
    }
}

}  // namespace
}  // namespace tarrabel
