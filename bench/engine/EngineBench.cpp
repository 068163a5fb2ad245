// Cost of the engine against the plain reference transcription of its formulas (the one the
// tests hold it to), on the same cases in the same run (EngineCases.h). Prints each case's
// real-time factor ("x_realtime", seconds of audio per second) for both and, at the end, the
// engine's speed as a multiple of the reference's: on a shared machine, the ratio within one
// run is the figure to compare.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Dsp/Engine.h"
#include "EngineCases.h"
#include "ReferenceEngine.h"

namespace tarrabel {
namespace {

constexpr std::size_t block = 4800;  // samples per iteration

// The engine a span at a time, the reference sample by sample, as each is meant to be driven.
void renderSpan(Engine& engine, double* out, std::size_t count) { engine.render(out, count); }
void renderSpan(ReferenceEngine& engine, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = engine.tick();
}

template <class E>
void run(benchmark::State& state, const EngineCase& c) {
    E engine;
    applyCase(engine, c);
    engine.prepare(c.rate);
    engine.reset();
    std::vector<double> out(block);
    // Hits fall on a fixed grid across iterations; between them the engine runs alone.
    std::size_t untilHit = 0;
    for (auto _ : state) {
        renderCase(engine, c, out.data(), block, untilHit,
                   [](E& e, double* to, std::size_t n) { renderSpan(e, to, n); });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const auto samples = static_cast<double>(state.iterations()) * static_cast<double>(block);
    state.counters["x_realtime"] =
        benchmark::Counter(samples / c.rate, benchmark::Counter::kIsRate);
}

void registerCases(const BenchOptions& options) {
    for (const EngineCase& c : engineCases()) {
        const std::string name = c.name;
        repeated(benchmark::RegisterBenchmark((name + "/engine").c_str(),
                                              [&c](benchmark::State& s) { run<Engine>(s, c); }),
                 options);
        repeated(
            benchmark::RegisterBenchmark((name + "/reference").c_str(),
                                         [&c](benchmark::State& s) { run<ReferenceEngine>(s, c); }),
            options);
    }
}

}  // namespace
}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    BenchOptions options;
    if (!initializeBenchmarks(argc, argv, options)) return 1;
    registerCases(options);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-14s %12s %12s %10s   (fastest runs, real-time factors)\n", "case", "engine",
                "reference", "ratio");
    for (const EngineCase& c : engineCases()) {
        const std::string name = c.name;
        const auto* engine = reporter.find(name + "/engine");
        const auto* reference = reporter.find(name + "/reference");
        if (engine == nullptr || reference == nullptr) continue;
        const double seconds = static_cast<double>(block) / c.rate;
        std::printf("%-14s %11.0fx %11.1fx %9.1fx\n", c.name, seconds / engine->seconds,
                    seconds / reference->seconds, reference->seconds / engine->seconds);
    }
    return 0;
}
