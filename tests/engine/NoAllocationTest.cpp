// The audio thread's calls (tick, trigger, update, reset) allocate nothing: global
// operator new is replaced by a counting one for this program.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "EngineDriver.h"
#include "Plugin/Engine.h"

namespace {

std::atomic<long> allocations{0};

void* counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tarrabel {
namespace {

TEST(EngineRealTime, TickTriggerUpdateAndResetDoNotAllocate) {
    Engine engine;
    applySettings(engine, {{layerParam(kickA, waveformOffset), 1},
                           {layerParam(kickB, waveformOffset), 2},
                           {rumbleMixIndex, 100},
                           {crusherMixIndex, 60}});
    engine.prepare(96000.0);  // sizes the delay lines: allowed to allocate
    engine.reset();
    const long before = allocations.load();
    double sum = 0.0;
    for (int n = 0; n < 96000; ++n) {
        if (n % 700 == 0) engine.trigger(0.8, n % 1400 == 0 ? 0.0 : 7.0);
        if (n == 20000) setPlain(engine, masterDriveIndex, 12.0);
        if (n == 30000) setPlain(engine, bypassIndex, 1.0);
        if (n == 40000) engine.fadeStep = 1.0 / (0.005 * engine.sampleRate);
        if (n == 50000) engine.reset();
        sum += engine.tick().left;
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_TRUE(std::isfinite(sum));
    // The counter works: growing the delay lines for a higher rate allocates.
    engine.prepare(192000.0);
    EXPECT_GT(allocations.load(), before);
}

}  // namespace
}  // namespace tarrabel
