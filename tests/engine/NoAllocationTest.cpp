// The audio thread's calls (tick, trigger, update, reset) allocate nothing: the program
// links the counting global operator new.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"
#include "EngineDriver.h"
#include "Plugin/Engine.h"

namespace tarrabel {
namespace {

TEST(EngineRealTime, TickTriggerUpdateAndResetDoNotAllocate) {
    Engine engine;
    applySettings(engine, {{layerA(waveformOffset), 1},
                           {layerB(waveformOffset), 2},
                           {rumbleMixIndex, 100},
                           {crusherMixIndex, 60}});
    engine.prepare(96000.0);  // sizes the delay lines: allowed to allocate
    engine.reset();
    test::CountingScope scope;
    double sum = 0.0;
    for (int n = 0; n < 96000; ++n) {
        if (n % 700 == 0) engine.trigger(0.8, n % 1400 == 0 ? 0.0 : 7.0);
        if (n == 20000) setPlain(engine, masterDriveIndex, 12.0);
        if (n == 30000) setPlain(engine, bypassIndex, 1.0);
        if (n == 40000) engine.fadeStep = 1.0 / (0.005 * engine.sampleRate);
        if (n == 50000) engine.reset();
        sum += engine.tick().left;
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
    // The counter works: growing the delay lines for a higher rate allocates.
    engine.prepare(192000.0);
    EXPECT_GT(scope.count(), 0u);
}

}  // namespace
}  // namespace tarrabel
