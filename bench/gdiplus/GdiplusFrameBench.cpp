// The Windows back end's cost for comparison with cairo, the same editor frames as the Linux
// frame benchmark at content scales 1, 2 and 3, into 32-bit DIB sections the size of the
// client area. A plain program (Google Benchmark is not built for Windows): each figure is
// the fastest of five runs of at least 0.2 s, in milliseconds a frame, one line each:
//   gdiplus/play/scale:<s>    the whole frame drawn with playFrame (a knob moved each frame)
//   gdiplus/play-screen/scale:<s>  the same into a bitmap like the screen's (the window's)
//   gdiplus/kind:<k>/scale:<s>  of the frame into the screen-like bitmap, the operations of
//                             one kind alone (the clear is "clear"; the others over it, the
//                             clear's time taken off; the fastest of ten single frames each);
//                             kind-dib:<k> the same into the DIB section
//   gdiplus/drag/scale:<s>    a knob drag as the window repaints it: the frame built, drawn
//                             through the frame cache and the changed pixels copied out
//   gdiplus/grab/scale:<s>    the first move of a knob just grabbed, another each frame
//   gdiplus/preset/scale:<s>  the same while factory presets change at every frame
//   gdiplus/first/scale:<s>   the first frame of a new window: cache, image and text objects
//                             all made anew
// and the open editor left alone in a window for two seconds (needs an X display):
//   gdiplus/idle cpu-percent:<processor time of the process over the time> frames:<painted>
// Runs under Wine; main thread.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/LiveCounts.h"
#include "Editor/Win32/GdiplusFrameCache.h"
#include "Editor/Win32/GdiplusPainter.h"
#include "Vst3/Controller.h"

namespace tarrabel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int dragged = 3;  // the knob row moved, hovered while it is dragged

// Milliseconds per call of `frame`, the fastest of five runs of at least 0.2 s each; the
// time of `untimed` (the frame's set-up) is left out.
double fastest(bool smoke, const std::function<void()>& untimed,
               const std::function<void()>& frame) {
    double best = 1e9;
    for (int run = 0; run < (smoke ? 1 : 5); ++run) {
        int frames = 0;
        double timed = 0;
        const Clock::time_point start = Clock::now();
        do {
            untimed();
            const Clock::time_point before = Clock::now();
            frame();
            GdiFlush();
            timed += std::chrono::duration<double>(Clock::now() - before).count();
            ++frames;
        } while (!smoke && std::chrono::duration<double>(Clock::now() - start).count() < 0.2);
        best = std::min(best, timed / frames);
    }
    return 1e3 * best;
}

struct Session {
    Controller& controller;
    Editor& editor;
    int step = 0;
    void move() {
        step = (step + 1) % 100;
        controller.setParamNormalized(controlTable()[dragged].param, 0.01 * step);
    }
};

constexpr const char* kindNames[] = {
    "fill-box", "fill-ellipse", "stroke-ellipse", "stroke-arc", "stroke-line", "polyline", "text"};
static_assert(std::size(kindNames) == std::variant_size_v<DrawOp>);

bool measure(Session& session, int scale, bool smoke) {
    const int width = canvasWidth * scale;
    const int height = canvasHeight * scale;
    MemoryBitmap bitmap;
    MemoryBitmap screen;
    const HDC display = GetDC(nullptr);
    if (!bitmap.make(width, height, nullptr) || !screen.make(width, height, display)) {
        std::fprintf(stderr, "no %d x %d bitmap\n", width, height);
        return false;
    }
    Frame frame;
    auto report = [scale](const char* what, double ms) {
        std::printf("gdiplus/%s/scale:%d %.4f\n", what, scale, ms);
        std::fflush(stdout);
    };

    report("play", fastest(
                       smoke,
                       [&] {
                           session.move();
                           session.editor.paint(frame, width, height);
                       },
                       [&] { playFrame(bitmap.get(), frame); }));
    // The same into a bitmap like the screen's, as the window drew every frame before it kept
    // a frame cache.
    MemoryBitmap like;
    {
        if (like.make(width, height, display)) {
            report("play-screen", fastest(
                                      smoke,
                                      [&] {
                                          session.move();
                                          session.editor.paint(frame, width, height);
                                      },
                                      [&] { playFrame(like.get(), frame); }));
        }
    }

    // Each kind alone over the clear, and the clear alone, in turns, so that a busy moment
    // of the machine falls on all of them alike.
    session.editor.paint(frame, width, height);
    std::vector<Frame> parts(std::size(kindNames) + 1, frame);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        parts[part].ops.clear();
        for (const DrawOp& op : frame.ops)
            if (op.index() + 1 == part) parts[part].ops.push_back(op);
    }
    const std::size_t kinds = std::size(kindNames);
    const MemoryBitmap* targets[] = {&bitmap, &like};
    const char* prefixes[] = {"kind-dib:", "kind:"};
    for (int t = 0; t < 2; ++t) {
        if (!targets[t]->ready()) continue;
        std::vector<double> best(parts.size(), 1e9);
        for (int round = 0; round < (smoke ? 1 : 10); ++round) {
            for (std::size_t part = 0; part < parts.size(); ++part) {
                best[part] =
                    std::min(best[part],
                             fastest(
                                 true, [] {}, [&] { playFrame(targets[t]->get(), parts[part]); }));
            }
        }
        report((std::string(prefixes[t]) + "clear").c_str(), best[0]);
        for (std::size_t kind = 0; kind < kinds; ++kind) {
            report((std::string(prefixes[t]) + kindNames[kind]).c_str(),
                   std::max(0.0, best[kind + 1] - best[0]));
        }
    }

    // The window's repaint: the frame, the cache, the changed pixels to the screen.
    GdiplusFrameCache cache;
    auto repaint = [&] {
        session.editor.paint(frame, width, height);
        for (const PixelBox& box : cache.play(frame, width, height, display)) {
            BitBlt(screen.get(), box.left, box.top, box.right - box.left, box.bottom - box.top,
                   cache.buffer().get(), box.left, box.top, SRCCOPY);
        }
    };
    report("drag", fastest(
                       smoke, [&] { session.move(); }, repaint));
    // The first move of a knob just grabbed: another knob each time.
    int grabbed = 0;
    report("grab", fastest(
                       smoke,
                       [&] {
                           grabbed = grabbed % 8 + 3;  // the upper knobs of Kick A and B
                           session.editor.setHover(grabbed, 0);
                           const unsigned param = controlTable()[grabbed].param;
                           const double v = session.controller.getParamNormalized(param);
                           session.controller.setParamNormalized(param,
                                                                 v < 0.5 ? v + 0.1 : v - 0.1);
                       },
                       repaint));
    session.editor.setHover(dragged, 0);
    int preset = 0;
    report("preset", fastest(
                         smoke,
                         [&] {
                             preset = (preset + 1) % 2;
                             session.controller.loadPreset(preset);
                         },
                         repaint));
    session.controller.loadPreset(0);
    std::unique_ptr<GdiplusFrameCache> fresh;
    report("first", fastest(
                        smoke,
                        [&] {
                            fresh = std::make_unique<GdiplusFrameCache>();
                            session.move();
                        },
                        [&] {
                            session.editor.paint(frame, width, height);
                            fresh->play(frame, width, height, display);
                            BitBlt(screen.get(), 0, 0, width, height, fresh->buffer().get(), 0, 0,
                                   SRCCOPY);
                        }));
    ReleaseDC(nullptr, display);
    return true;
}

double processSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](FILETIME t) {
        return 1e-7 *
               static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
    };
    return seconds(kernel) + seconds(user);
}

// Runs this thread's messages for `seconds`, waiting while there are none.
void runMessages(double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count() + 1),
                                  QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// A host's side that never resizes: the window keeps the canvas size.
class FixedFrame final : public EditorFrame {
public:
    bool canRequestSize() const override { return false; }
    void requestSize(int, int) override {}
    EditorRunLoop* runLoop() override { return nullptr; }
};

// The editor in a top-level window of this program, left alone once it has painted.
void idle(Controller& controller, bool smoke) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarrabelBenchHost";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, canvasWidth, canvasHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND host =
        CreateWindowW(L"TarrabelBenchHost", L"Tarrabel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                      windowClass.hInstance, nullptr);
    if (host == nullptr) {
        std::fprintf(stderr, "no window for the idle editor\n");
        return;
    }
    auto* editor = new Editor(controller.editorModel());
    FixedFrame fixed;
    if (editor->attach(host, fixed)) {
        runMessages(smoke ? 0.2 : 1.0);  // the first frame and the first change poll
        const int before = liveCounts().framesPainted.load();
        const double processor = processSeconds();
        const double seconds = smoke ? 0.2 : 2.0;
        runMessages(seconds);
        std::printf("gdiplus/idle cpu-percent:%.3f frames:%d\n",
                    100 * (processSeconds() - processor) / seconds,
                    liveCounts().framesPainted.load() - before);
        editor->detach();
    } else {
        std::fprintf(stderr, "the editor did not attach\n");
    }
    delete editor;
    DestroyWindow(host);
}

}  // namespace
}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    auto* controller = new Controller;
    controller->initialize(nullptr);
    auto* editor = new Editor(controller->editorModel());  // starts GDI+
    editor->setHover(dragged, 0);
    int status = 0;
    {
        Session session{*controller, *editor};
        for (const int scale : {1, 2, 3})
            if (!measure(session, scale, smoke)) status = 1;
    }
    idle(*controller, smoke);
    delete editor;
    controller->terminate();
    controller->release();
    return status;
}
