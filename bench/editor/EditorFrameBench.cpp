// Cost of one whole editor frame as a knob drag repaints it: building the frame from the
// controller's values, and playing it with cairo and Pango into an image surface the size of
// the client area, at content scales 1, 2 and 3: drawn whole ("build", "play", "frame"), and
// through the window's cache of what did not change ("drag"). Every iteration moves the
// dragged knob, so the knob itself is drawn anew each time.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Linux/CairoPainter.h"
#include "Editor/Linux/FrameCache.h"
#include "Vst3/Controller.h"

namespace tarrabel {
namespace {

constexpr int dragged = 3;  // a knob row of the table, hovered while it is dragged

// One controller and its editor, not attached: painting needs no window.
class Session {
public:
    Session() : controller(new Controller) {
        controller->initialize(nullptr);
        editor = new Editor(controller->editorModel());
        editor->setHover(dragged, 0);
    }
    ~Session() {
        delete editor;
        controller->terminate();
        controller->release();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The next step of the drag: the dragged knob's value moves on.
    void move() {
        step = (step + 1) % 100;
        controller->setParamNormalized(controlTable()[dragged].param, 0.01 * step);
    }
    void paint(Frame& frame, int width, int height) { editor->paint(frame, width, height); }

private:
    Controller* controller;
    Editor* editor = nullptr;
    int step = 0;
};

class Surface {
public:
    Surface(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void play(const Frame& frame) {
        cairo_t* cr = cairo_create(surface);
        playFrame(cr, frame);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    void play(FrameCache& cache, const Frame& frame, int width, int height) {
        cache.play(surface, frame, width, height);
        cairo_surface_flush(surface);
    }

private:
    cairo_surface_t* surface;
};

int widthAt(int scale) { return canvasWidth * scale; }
int heightAt(int scale) { return canvasHeight * scale; }

void build(benchmark::State& state, int scale) {
    Session session;
    Frame frame;
    for (auto _ : state) {
        session.move();
        session.paint(frame, widthAt(scale), heightAt(scale));
        benchmark::DoNotOptimize(frame.ops.data());
    }
}

void play(benchmark::State& state, int scale) {
    Session session;
    Surface surface(widthAt(scale), heightAt(scale));
    Frame frame;
    for (auto _ : state) {
        state.PauseTiming();
        session.move();
        session.paint(frame, widthAt(scale), heightAt(scale));
        state.ResumeTiming();
        surface.play(frame);
    }
}

void whole(benchmark::State& state, int scale) {
    Session session;
    Surface surface(widthAt(scale), heightAt(scale));
    Frame frame;
    for (auto _ : state) {
        session.move();
        session.paint(frame, widthAt(scale), heightAt(scale));
        surface.play(frame);
    }
}

void drag(benchmark::State& state, int scale) {
    Session session;
    Surface surface(widthAt(scale), heightAt(scale));
    FrameCache cache;
    Frame frame;
    for (auto _ : state) {
        session.move();
        session.paint(frame, widthAt(scale), heightAt(scale));
        surface.play(cache, frame, widthAt(scale), heightAt(scale));
    }
    state.counters["cached_ops"] = static_cast<double>(cache.cachedOperations());
    state.counters["drawn_ops"] = static_cast<double>(cache.drawnOperations());
}

void registerCases(const BenchOptions& options) {
    for (const int scale : {1, 2, 3}) {
        const std::string suffix = "/scale:" + std::to_string(scale);
        for (const auto& [name, body] : {std::pair{"build", &build}, std::pair{"play", &play},
                                         std::pair{"frame", &whole}, std::pair{"drag", &drag}}) {
            repeated(benchmark::RegisterBenchmark(
                         (name + suffix).c_str(),
                         [body = body, scale](benchmark::State& s) { body(s, scale); }),
                     options, 5, 0.2)
                ->Unit(benchmark::kMillisecond);
        }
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
    std::printf("\n%-8s %10s %10s %10s %10s   (fastest runs, ms)\n", "scale", "build", "play",
                "frame", "drag");
    for (const int scale : {1, 2, 3}) {
        const std::string suffix = "/scale:" + std::to_string(scale);
        const auto* b = reporter.find("build" + suffix);
        const auto* p = reporter.find("play" + suffix);
        const auto* f = reporter.find("frame" + suffix);
        const auto* d = reporter.find("drag" + suffix);
        if (b == nullptr || p == nullptr || f == nullptr || d == nullptr) continue;
        std::printf("%-8d %10.3f %10.3f %10.3f %10.3f\n", scale, 1e3 * b->seconds, 1e3 * p->seconds,
                    1e3 * f->seconds, 1e3 * d->seconds);
    }
    return 0;
}
