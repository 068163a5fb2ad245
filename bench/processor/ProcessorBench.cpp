// Cost of the plug-in's processor as a host drives it, against the bare engine doing the
// same work: 48 kHz, 64-sample blocks, a point on one parameter in every block and a
// kick every 125 ms. Reports the real-time factor ("x_realtime", seconds of audio per
// second) of each and, at the end, the processor's overhead over the engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "Core/Parameters.h"
#include "Dsp/Engine.h"
#include "Module.h"
#include "PluginInstance.h"

namespace tarrabel {
namespace {

using namespace Steinberg;

constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr std::size_t second = 48000;     // samples per iteration
constexpr std::size_t hitSpacing = 6000;  // 125 ms
constexpr unsigned automated = outputIndex;

// The automated value in block `block`, at offset `block % blockSize`.
double automation(std::size_t block) { return 0.8 + 0.15 * static_cast<double>(block % 7) / 7.0; }

void reportRate(benchmark::State& state) {
    const auto samples = static_cast<double>(state.iterations()) * static_cast<double>(second);
    state.counters["x_realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}

void bareEngine(benchmark::State& state) {
    Engine engine;
    engine.prepare(rate);
    engine.reset();
    std::vector<double> left(second), right(second);
    for (auto _ : state) {
        // Spans between the block's edges, its point and the hits, as the processor cuts them.
        for (std::size_t start = 0; start < second; start += blockSize) {
            const std::size_t block = start / blockSize;
            const std::size_t pointAt = start + block % blockSize;
            for (std::size_t k = start; k < start + blockSize;) {
                if (k == pointAt) engine.setParameter(automated, automation(block));
                if (k % hitSpacing == 3) engine.trigger(0.9, 0.0);
                std::size_t until = start + blockSize;
                if (pointAt > k) until = std::min(until, pointAt);
                const std::size_t nextHit = (k - 3 + hitSpacing) / hitSpacing * hitSpacing + 3;
                if (k >= 3 && nextHit > k) until = std::min(until, nextHit);
                if (k < 3) until = std::min<std::size_t>(until, 3);
                engine.render(left.data() + k, until - k);
                std::copy(left.data() + k, left.data() + until, right.data() + k);
                k = until;
            }
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportRate(state);
}

void throughHost(benchmark::State& state, int32 sampleSize) {
    std::string error;
    std::shared_ptr<Module> module = Module::load(TARRABEL_BUNDLE, error);
    std::unique_ptr<PluginInstance> plugin =
        module ? PluginInstance::create(module, error) : nullptr;
    if (!plugin || !plugin->setup(rate, blockSize, sampleSize, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> left(second), right(second);
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t origin = plugin->position();
        for (std::size_t start = 0; start < second; start += blockSize) {
            const std::size_t block = start / blockSize;
            plugin->addParameterPoint(origin + static_cast<std::int64_t>(start + block % blockSize),
                                      automated, automation(block));
        }
        for (std::size_t hit = 3; hit < second; hit += hitSpacing)
            plugin->addNoteOn(origin + static_cast<std::int64_t>(hit), 36, 0.9f);
        state.ResumeTiming();
        if (!plugin->render(second, blockSize, left.data(), right.data(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(left.data());
    }
    reportRate(state);
}

void processor32(benchmark::State& state) { throughHost(state, Vst::kSample32); }
void processor64(benchmark::State& state) { throughHost(state, Vst::kSample64); }

void registerCases(const BenchOptions& options) {
    for (const auto& [name, body] :
         {std::pair{"bareEngine", &bareEngine}, std::pair{"processor32", &processor32},
          std::pair{"processor64", &processor64}}) {
        repeated(benchmark::RegisterBenchmark(name, body), options)->Unit(benchmark::kMillisecond);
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
    const auto* engine = reporter.find("bareEngine");
    if (engine == nullptr) return 0;
    for (const char* name : {"processor32", "processor64"}) {
        if (const auto* found = reporter.find(name))
            std::printf("%s: overhead over the bare engine %+.1f %%\n", name,
                        100.0 * (found->seconds / engine->seconds - 1.0));
    }
    return 0;
}
