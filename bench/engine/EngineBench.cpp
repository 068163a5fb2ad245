// Cost of one output sample of the engine at 48 kHz in three situations: the default kick
// hit every 500 ms, the heaviest settings hit every 2 ms (so every tail runs), and silence.
// Reports the time per output sample and "x_realtime" (samples per second / 48000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Plugin/Engine.h"

namespace tarrabel {
namespace {

constexpr double rate = 48000.0;
constexpr std::size_t block = 4800;  // samples per iteration

struct Case {
    std::vector<std::pair<unsigned, double>> settings;  // index, plain value
    std::size_t hitSpacing;                             // samples; 0: never
};

void setPlain(Engine& engine, unsigned index, double plainValue) {
    engine.setNormalized(index, normalized(index, plainValue));
}

void run(benchmark::State& state, const Case& c) {
    Engine engine;
    for (const auto& [index, value] : c.settings) setPlain(engine, index, value);
    engine.prepare(rate);
    engine.reset();
    // Hits fall on a fixed grid across iterations; between them the engine runs alone.
    std::size_t untilHit = 0;
    double sum = 0.0;
    for (auto _ : state) {
        std::size_t n = 0;
        while (n < block) {
            if (c.hitSpacing != 0 && untilHit == 0) {
                engine.trigger(1.0, 0.0);
                untilHit = c.hitSpacing;
            }
            const std::size_t run = c.hitSpacing == 0 ? block - n : std::min(block - n, untilHit);
            for (std::size_t k = 0; k < run; ++k) sum += engine.tick().left;
            n += run;
            if (c.hitSpacing != 0) untilHit -= run;
        }
        benchmark::DoNotOptimize(sum);
    }
    const auto samples = static_cast<double>(state.iterations() * block);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block));
    // Seconds per output sample, shown with an SI prefix ("150n" is 150 ns).
    state.counters["time_per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}

void defaultKick(benchmark::State& state) { run(state, {{}, 24000}); }

void worstCase(benchmark::State& state) {
    run(state, {{{unsigned{layerBaseA} + waveformOffset, 1.0},
                 {unsigned{layerBaseB} + waveformOffset, 1.0},
                 {rumbleMixIndex, 100.0},
                 {crusherMixIndex, 100.0}},
                96});
}

void silence(benchmark::State& state) { run(state, {{}, 0}); }

BENCHMARK(defaultKick)->MinTime(1.0);
BENCHMARK(worstCase)->MinTime(1.0);
BENCHMARK(silence)->MinTime(1.0);

}  // namespace
}  // namespace tarrabel

BENCHMARK_MAIN();
