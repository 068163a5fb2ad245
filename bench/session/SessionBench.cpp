// What a DAW session sees of the plug-in, through the project's host and the built module:
// loading (the module with its factory, an instance's processor and controller, setting it
// up, and the editor's first painted frame after attached), and 64 instances side by side,
// each with its own processor and controller playing the default kick every 500 ms, against
// one instance alone (CPU per instance), with the memory each adds beyond the module, at 48
// and 192 kHz. The editor cases need an X display and are skipped without one.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "HostViewX11.h"
#include "Session.h"
#include "Vst3/EditorCounters.h"

namespace tarrabel {
namespace {

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

constexpr int instanceCount = 64;
constexpr int blockSize = sessionBlockSize;
constexpr double renderSeconds = 0.5;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process so far, s: what a frame costs here, whatever else the
// machine runs (the X server's share is not in it).
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Processor time of the calling thread so far, s.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Bytes the process holds resident, and bytes allocated on the heap now.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
std::size_t heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the host itself reserves for one instance: the parameter queues and event list it
// fills for every block, and the output buffers (32- and 64-bit channels).
constexpr std::size_t hostReserves =
    static_cast<std::size_t>(HostParameterChanges::capacity) * sizeof(HostParamQueue) +
    static_cast<std::size_t>(HostEventList::capacity) * sizeof(Vst::Event) +
    static_cast<std::size_t>(PluginInstance::maxChannels) * blockSize *
        (sizeof(float) + sizeof(double));

// Memory: what 64 instances add beyond the module and one instance made and dropped before
// (so that what the module sets up on first use is not counted): resident and on the heap
// for the whole session ("session_kb"), and the plug-in's part, less what the host reserves
// ("resident_kb", "heap_kb"), each per instance.
void memory(benchmark::State& state, double rate) {
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    if (module) makeInstance(module, rate, error).reset();
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    double resident = 0, heap = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t residentBefore = residentBytes();
        const std::size_t heapBefore = heapBytes();
        std::vector<std::unique_ptr<Instance>> instances;
        std::vector<double> left(blockSize), right(blockSize);
        for (int i = 0; i < instanceCount; ++i) {
            instances.push_back(makeInstance(module, rate, error));
            if (!instances.back()) {
                state.SkipWithError(error.c_str());
                return;
            }
            instances.back()->processor->addNoteOn(0, 36, 1.0f);
            instances.back()->processor->render(blockSize, blockSize, left.data(), right.data(),
                                                error);
        }
        resident = static_cast<double>(residentBytes() - residentBefore) / instanceCount;
        heap = static_cast<double>(heapBytes() - heapBefore) / instanceCount;
    }
    state.counters["session_kb"] = resident / 1024;
    state.counters["resident_kb"] = (resident - static_cast<double>(hostReserves)) / 1024;
    state.counters["heap_kb"] = (heap - static_cast<double>(hostReserves)) / 1024;
}

// CPU: `count` instances each render `renderSeconds` of the default kick every 500 ms, block
// by block in turn as a DAW's audio thread runs them; the time per instance is the figure.
// One instance's state stays in its core's own cache, 64 instances' live in the shared one,
// so a busy machine slows the 64 alone: the fastest of many short repetitions is kept, and
// tarrabel-profile-session counts the same play without the neighbours.
void instances(benchmark::State& state, int count, double rate) {
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    std::vector<std::unique_ptr<Instance>> made;
    if (module) made = makeSession(module, count, rate, error);
    if (made.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::int64_t blocks = static_cast<std::int64_t>(renderSeconds * rate) / blockSize;
    std::vector<double> left(blockSize), right(blockSize);
    for (auto _ : state) {
        if (!playSession(made, blocks, rate, left.data(), right.data(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["instances"] = count;
}

// Loading, a phase at a time; the module stays loaded for the phases after its own.
void moduleLoad(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        const std::shared_ptr<Module> module = loadModule(error);
        if (!module) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}

void instanceCreation(benchmark::State& state) {
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Instance made;
        made.processor = PluginInstance::create(module, error);
        if (made.processor)
            made.controller = HostController::create(module, *made.processor, error);
        if (!made.controller) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();  // the release is not part of the creation
        made.controller.reset();
        made.processor.reset();
        state.ResumeTiming();
    }
}

void setupAndActivate(benchmark::State& state) {
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    std::unique_ptr<PluginInstance> processor =
        module ? PluginInstance::create(module, error) : nullptr;
    if (!processor) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!processor->setup(48000.0, 1024, Vst::kSample32, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        processor->stop();
        state.ResumeTiming();
    }
}

// The editor: createView and attaching it to the host's window, then the run loop until the
// editor has painted its first frame. The seconds to the frame, with those to the end of
// attaching in `attached`; 0 with a message in `error` when no frame came.
double untilFirstFrame(Vst::IEditController& controller, X11RunLoop& loop, double& attached,
                       std::string& error) {
    const Clock::time_point start = Clock::now();
    std::unique_ptr<HostViewX11> view =
        HostViewX11::open(controller, HostViewOptions{}, loop, error);
    if (!view) return 0;
    attached = secondsSince(start);
    IPtr<IEditorCounters> counters;
    view->view()->queryInterface(IEditorCounters::iid, reinterpret_cast<void**>(&counters));
    const int32 before = counters ? counters->framesPainted() : 0;
    while (counters && counters->framesPainted() == before && secondsSince(start) < 5.0)
        loop.runFor(0);
    const double painted = secondsSince(start);
    if (!counters || counters->framesPainted() == before) {
        error = "the editor painted no frame";
        return 0;
    }
    return painted;
}

// Reported as the time to the frame ("first_frame_ms") and of it the part after attached
// returned ("after_attached_ms").
void editorFirstFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    std::unique_ptr<Instance> instance = module ? makeInstance(module, 48000.0, error) : nullptr;
    if (!instance) {
        state.SkipWithError(error.c_str());
        return;
    }
    X11RunLoop loop;
    double total = 0, afterAttached = 0;
    for (auto _ : state) {
        double attached = 0;
        const double painted =
            untilFirstFrame(*instance->controller->controller(), loop, attached, error);
        if (painted == 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(painted);
        total += painted;
        afterAttached += painted - attached;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = 1e3 * total / runs;
    state.counters["after_attached_ms"] = 1e3 * afterAttached / runs;
}

// The open editor left alone: after its first frame and first change poll, two seconds of
// the host's run loop with nothing changing. Reported as the processor time of the
// user-interface thread, where the editor and its timer run, over those seconds
// ("cpu_percent"), that of the whole process ("process_cpu_percent", other threads of the
// libraries included) and the frames painted in them ("frames").
void editorIdle(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    std::unique_ptr<Instance> instance = module ? makeInstance(module, 48000.0, error) : nullptr;
    if (!instance) {
        state.SkipWithError(error.c_str());
        return;
    }
    X11RunLoop loop;
    std::unique_ptr<HostViewX11> view =
        HostViewX11::open(*instance->controller->controller(), HostViewOptions{}, loop, error);
    IPtr<IEditorCounters> counters;
    if (view)
        view->view()->queryInterface(IEditorCounters::iid, reinterpret_cast<void**>(&counters));
    if (!counters) {
        state.SkipWithError(error.empty() ? "no editor counters" : error.c_str());
        return;
    }
    double percent = 0;
    double processPercent = 0;
    int frames = 0;
    for (auto _ : state) {
        loop.runFor(300);
        const int32 before = counters->framesPainted();
        const double processor = processSeconds();
        const double thread = threadSeconds();
        const Clock::time_point start = Clock::now();
        loop.runFor(2000);
        const double seconds = secondsSince(start);
        percent = 100 * (threadSeconds() - thread) / seconds;
        processPercent = 100 * (processSeconds() - processor) / seconds;
        frames = counters->framesPainted() - before;
    }
    state.counters["cpu_percent"] = percent;
    state.counters["process_cpu_percent"] = processPercent;
    state.counters["frames"] = frames;
}

// The first of everything in this process, measured before any benchmark runs: loading the
// module, and the first editor's first frame (fonts and the X connection's first use
// included; 0 without a display).
struct ColdStart {
    double moduleLoad = 0;
    double firstFrame = 0;
    double afterAttached = 0;
    double firstFrameProcessor = 0;  // processor time of this process to the frame
};
ColdStart coldStart;

void measureColdStart() {
    std::string error;
    const Clock::time_point start = Clock::now();
    const std::shared_ptr<Module> module = loadModule(error);
    coldStart.moduleLoad = secondsSince(start);
    if (!module || std::getenv("DISPLAY") == nullptr) return;
    std::unique_ptr<Instance> instance = makeInstance(module, 48000.0, error);
    if (!instance) return;
    X11RunLoop loop;
    double attached = 0;
    const double processor = processSeconds();
    coldStart.firstFrame =
        untilFirstFrame(*instance->controller->controller(), loop, attached, error);
    coldStart.firstFrameProcessor = processSeconds() - processor;
    if (coldStart.firstFrame > 0) coldStart.afterAttached = coldStart.firstFrame - attached;
}

void reportColdStart(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = coldStart.moduleLoad;
        benchmark::DoNotOptimize(seconds);
    }
    state.counters["module_ms"] = 1e3 * coldStart.moduleLoad;
    state.counters["first_frame_ms"] = 1e3 * coldStart.firstFrame;
    state.counters["after_attached_ms"] = 1e3 * coldStart.afterAttached;
    state.counters["first_frame_cpu_ms"] = 1e3 * coldStart.firstFrameProcessor;
}

void registerCases(const BenchOptions& options) {
    for (const double rate : {48000.0, 192000.0}) {
        const std::string suffix = "/rate:" + std::to_string(static_cast<int>(rate));
        benchmark::RegisterBenchmark(("memory" + suffix).c_str(),
                                     [rate](benchmark::State& s) { memory(s, rate); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        for (const int count : {1, instanceCount}) {
            repeated(benchmark::RegisterBenchmark(
                         ("instances:" + std::to_string(count) + suffix).c_str(),
                         [count, rate](benchmark::State& s) { instances(s, count, rate); }),
                     options, 9, 0.3)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto& [name, body] :
         {std::pair{"load/module", &moduleLoad}, std::pair{"load/instance", &instanceCreation},
          std::pair{"load/setup", &setupAndActivate}}) {
        repeated(benchmark::RegisterBenchmark(name, body), options, 5, 0.2)
            ->Unit(benchmark::kMillisecond);
    }
    repeated(benchmark::RegisterBenchmark("load/editor", &editorFirstFrame), options, 5, 0.2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/cold", &reportColdStart)->Iterations(1);
    benchmark::RegisterBenchmark("editor/idle", &editorIdle)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    measureColdStart();
    BenchOptions options;
    if (!initializeBenchmarks(argc, argv, options)) return 1;
    registerCases(options);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "\nfirst in this process: module load %.2f ms, editor frame %.2f ms (%.2f ms after "
        "attached, %.2f ms of processor time)\n",
        1e3 * coldStart.moduleLoad, 1e3 * coldStart.firstFrame, 1e3 * coldStart.afterAttached,
        1e3 * coldStart.firstFrameProcessor);
    for (const char* rate : {"48000", "192000"}) {
        const auto* one = reporter.find(std::string("instances:1/rate:") + rate);
        const auto* many = reporter.find(std::string("instances:64/rate:") + rate);
        const auto* mem = reporter.find(std::string("memory/rate:") + rate);
        if (one && many)
            std::printf("%s Hz: CPU per instance of 64 against one alone %+.1f %%\n", rate,
                        100.0 * (many->cpuSeconds / instanceCount / one->cpuSeconds - 1.0));
        if (mem)
            std::printf(
                "%s Hz: per instance %.0f KB resident in all, of it the plug-in's %.0f KB "
                "resident, %.0f KB heap\n",
                rate, mem->counters.at("session_kb"), mem->counters.at("resident_kb"),
                mem->counters.at("heap_kb"));
    }
    return 0;
}
