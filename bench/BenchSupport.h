// What every benchmark program shares: the command line (random interleaving of the
// repetitions switched on, so that the cases compared meet the same neighbours on a shared
// machine; `--smoke` runs every case once, for the test suite), the repetitions of a
// compared case with the fastest kept, and a reporter that keeps each case's figures for a
// program's own summary. Main thread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tarrabel {

struct BenchOptions {
    bool smoke = false;  // one iteration of each case: proves the cases still run
};

// Reads and removes the project's own options, adds the interleaving option and hands the
// rest to Google Benchmark. False when Google Benchmark refuses an argument.
inline bool initializeBenchmarks(int argc, char** argv, BenchOptions& options) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0) {
            options.smoke = true;
            continue;
        }
        args.push_back(argv[i]);
        if (i == 0) args.push_back(interleave);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// The fastest of the repetitions: on a shared machine the slow runs measure the neighbours.
inline double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// A case timed `repetitions` times for at least `minTime` seconds each, reported as its
// fastest run; one iteration alone in a smoke run.
inline benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b,
                                                const BenchOptions& options, int repetitions = 9,
                                                double minTime = 0.2) {
    if (options.smoke) return b->Iterations(1)->Repetitions(1);
    return b->MinTime(minTime)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", fastest);
}

// The console output, and of every case its fastest times per iteration and its counters
// (in a smoke run, the one run's). A counter of a repeated case is its smallest value: rates
// are better computed from the time.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;     // per iteration
        double cpuSeconds = 0;  // per iteration, the processor time of the thread
        std::map<std::string, double> counters;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool kept =
                r.run_type == Run::RT_Aggregate ? r.aggregate_name == "min" : r.repetitions <= 1;
            if (!kept) continue;
            Figures& f = figures[r.run_name.function_name];
            f.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            f.cpuSeconds = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const Figures* find(const std::string& name) const {
        const auto found = figures.find(name);
        return found == figures.end() ? nullptr : &found->second;
    }
    std::map<std::string, Figures> figures;
};

}  // namespace tarrabel
