// The Windows back end's cost for comparison with cairo: the same editor frames as the
// Linux frame benchmark (a knob moved at every frame), played with GDI+ into a memory
// bitmap the size of the client area at content scales 1, 2 and 3. A plain program (Google
// Benchmark is not built for Windows): each scale is timed in five runs of at least 0.2 s
// and the fastest run's time per frame is printed, one line per scale:
//   gdiplus/play/scale:<s> <milliseconds>
// Runs under Wine; main thread.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Win32/GdiplusPainter.h"
#include "Vst3/Controller.h"

namespace tarrabel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int dragged = 3;  // the knob row moved, hovered while it is dragged

// A memory device context holding a 32-bit bitmap of width x height.
class MemoryBitmap {
public:
    MemoryBitmap(int width, int height) : dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryBitmap() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    bool ready() const { return dc != nullptr && bitmap != nullptr; }
    HDC get() const { return dc; }

private:
    HDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// Seconds per frame, the fastest of five runs of at least 0.2 s each.
double framesAt(Controller& controller, Editor& editor, int scale, bool smoke) {
    const int width = canvasWidth * scale;
    const int height = canvasHeight * scale;
    MemoryBitmap bitmap(width, height);
    if (!bitmap.ready()) return -1;
    Frame frame;
    int step = 0;
    double best = 1e9;
    for (int run = 0; run < (smoke ? 1 : 5); ++run) {
        int frames = 0;
        double played = 0;
        const Clock::time_point start = Clock::now();
        do {
            step = (step + 1) % 100;
            controller.setParamNormalized(controlTable()[dragged].param, 0.01 * step);
            editor.paint(frame, width, height);
            const Clock::time_point before = Clock::now();
            playFrame(bitmap.get(), frame);
            GdiFlush();
            played += std::chrono::duration<double>(Clock::now() - before).count();
            ++frames;
        } while (!smoke && std::chrono::duration<double>(Clock::now() - start).count() < 0.2);
        best = std::min(best, played / frames);
    }
    return best;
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
    for (const int scale : {1, 2, 3}) {
        const double seconds = framesAt(*controller, *editor, scale, smoke);
        if (seconds < 0) {
            std::fprintf(stderr, "no %d x %d bitmap\n", canvasWidth * scale, canvasHeight * scale);
            status = 1;
            continue;
        }
        std::printf("gdiplus/play/scale:%d %.4f\n", scale, 1e3 * seconds);
    }
    delete editor;
    controller->terminate();
    controller->release();
    return status;
}
