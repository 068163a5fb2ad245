// Cost of the engine against the plain reference transcription of its formulas (the one the
// tests hold it to), on the same cases in the same run: the default kick every 500 ms at 48
// and 96 kHz, the heavy settings hit every 2 ms (so every tail runs), every layer option at
// its most expensive hit every 125 ms, and silence. Prints each case's real-time factor
// ("x_realtime", seconds of audio per second) for both and, at the end, the engine's speed
// as a multiple of the reference's: on a shared machine, the ratio within one run is the
// figure to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Interleaved.h"
#include "Plugin/Dsp/Engine.h"
#include "ReferenceEngine.h"

namespace tarrabel {
namespace {

constexpr std::size_t block = 4800;  // samples per iteration

struct Case {
    const char* name;
    double rate;
    std::vector<std::pair<unsigned, double>> settings;  // index, plain value
    double hitSpacing;                                  // s; 0: never
};

std::vector<std::pair<unsigned, double>> bothLayers(
    std::initializer_list<std::pair<unsigned, double>> offsets) {
    std::vector<std::pair<unsigned, double>> settings;
    for (const Layer layer : {kickA, kickB})
        for (const auto& [offset, value] : offsets)
            settings.emplace_back(layerParam(layer, offset), value);
    return settings;
}

std::vector<std::pair<unsigned, double>> operator+(std::vector<std::pair<unsigned, double>> a,
                                                   std::vector<std::pair<unsigned, double>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> list{
        {"default", 48000.0, {}, 0.5},
        {"default96k", 96000.0, {}, 0.5},
        {"worst", 48000.0,
         bothLayers({{waveformOffset, 1.0}}) +
             std::vector<std::pair<unsigned, double>>{{rumbleMixIndex, 100.0},
                                                      {crusherMixIndex, 100.0}},
         0.002},
        {"mostExpensive", 48000.0,
         bothLayers({{waveformOffset, 1.0},
                     {decayCurveOffset, 3.0},
                     {clickLengthOffset, 25.0},
                     {clickAmountOffset, 100.0},
                     {pitchSweepOffset, 60.0},
                     {pitchDecayOffset, 500.0},
                     {decayOffset, 3000.0}}) +
             std::vector<std::pair<unsigned, double>>{{rumbleMixIndex, 100.0},
                                                      {crusherMixIndex, 100.0}},
         0.125},
        {"silence", 48000.0, {}, 0.0},
    };
    return list;
}

// Renders `count` samples into `out`: the engine a span at a time, the reference sample by
// sample, as each is meant to be driven.
void renderSpan(Engine& engine, double* out, std::size_t count) { engine.render(out, count); }
void renderSpan(ReferenceEngine& engine, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = engine.tick();
}

template <class E>
void run(benchmark::State& state, const Case& c) {
    E engine;
    for (const auto& [index, value] : c.settings)
        engine.setParameter(index, normalized(index, value));
    engine.prepare(c.rate);
    engine.reset();
    const auto hitSpacing = static_cast<std::size_t>(c.hitSpacing * c.rate);
    std::vector<double> out(block);
    // Hits fall on a fixed grid across iterations; between them the engine runs alone.
    std::size_t untilHit = 0;
    for (auto _ : state) {
        std::size_t n = 0;
        while (n < block) {
            if (hitSpacing != 0 && untilHit == 0) {
                engine.trigger(1.0, 0.0);
                untilHit = hitSpacing;
            }
            const std::size_t span = hitSpacing == 0 ? block - n : std::min(block - n, untilHit);
            renderSpan(engine, out.data() + n, span);
            n += span;
            if (hitSpacing != 0) untilHit -= span;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const auto samples = static_cast<double>(state.iterations()) * static_cast<double>(block);
    state.counters["x_realtime"] =
        benchmark::Counter(samples / c.rate, benchmark::Counter::kIsRate);
}

// The fastest of the repetitions: on a shared machine the slow runs measure the neighbours.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

void registerCases() {
    for (const Case& c : cases()) {
        const std::string name = c.name;
        for (const bool reference : {false, true}) {
            auto* b = reference ? benchmark::RegisterBenchmark(
                                      (name + "/reference").c_str(),
                                      [&c](benchmark::State& s) { run<ReferenceEngine>(s, c); })
                                : benchmark::RegisterBenchmark(
                                      (name + "/engine").c_str(),
                                      [&c](benchmark::State& s) { run<Engine>(s, c); });
            b->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("min",
                                                                                           fastest);
        }
    }
}

// The console output, and the fastest time per iteration of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min" && !r.error_occurred)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;  // ns per iteration of `block` samples
};

}  // namespace
}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    std::vector<char*> args = tarrabel::interleavedArguments(argc, argv);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerCases();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-14s %12s %12s %10s   (fastest of 9, real-time factors)\n", "case", "engine",
                "reference", "ratio");
    for (const Case& c : cases()) {
        const std::string name = c.name;
        const auto engine = reporter.times.find(name + "/engine");
        const auto reference = reporter.times.find(name + "/reference");
        if (engine == reporter.times.end() || reference == reporter.times.end()) continue;
        const double seconds = static_cast<double>(block) / c.rate;
        std::printf("%-14s %11.0fx %11.1fx %9.1fx\n", c.name, seconds / (engine->second * 1e-9),
                    seconds / (reference->second * 1e-9), reference->second / engine->second);
    }
    return 0;
}
