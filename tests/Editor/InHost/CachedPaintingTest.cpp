// The window's frame cache against frames drawn whole by the same back end (GDI+ on Windows,
// cairo on Linux): after every step of an editing session, at scales 1, 1.5, 2 and 3, the
// cached back buffer holds exactly the pixels of the same frame played from scratch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EditingSteps.h"
#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Vst3/Controller.h"

#ifdef _WIN32
#include "Editor/Win32/GdiplusFrameCache.h"
#include "Editor/Win32/GdiplusPainter.h"
#else
#include <cairo.h>

#include "Editor/Linux/CairoPainter.h"
#include "Editor/Linux/FrameCache.h"
#endif

namespace tarrabel::test {
namespace {

#ifdef _WIN32
// The window's back buffer and a frame drawn whole beside it, into bitmaps compatible with
// the screen's device context, as the window's are with its own.
class Painters {
public:
    Painters(int width, int height) : width(width), height(height), screen(GetDC(nullptr)) {}
    ~Painters() { ReleaseDC(nullptr, screen); }
    // A copy would release the same device context a second time.
    Painters(const Painters&) = delete;
    Painters& operator=(const Painters&) = delete;
    // Plays the frame through the cache, then draws it whole into a second bitmap, and copies the
    // pixels of both. The cache lives on from one call to the next, so it can reuse what earlier
    // frames left.
    bool play(const Frame& frame) {
        cache.play(frame, width, height, screen);
        if (!cache.ready() || !whole.make(width, height, screen)) return false;
        playFrame(whole.get(), frame);
        cachedPixels = cache.buffer().pixels();
        wholePixels = whole.pixels();
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // The lookups below do not check their index, so a copy of the wrong size has to fail
        // here.
        return cachedPixels.size() == count && wholePixels.size() == count;
    }
    std::uint32_t cached(int x, int y) const { return cachedPixels[index(x, y)]; }
    // The frame is not needed, because play has already drawn it; the parameter keeps the call the
    // same as in the cairo class.
    std::uint32_t drawnWhole(const Frame&, int x, int y) const { return wholePixels[index(x, y)]; }
    // Nothing to forget: each play draws the whole picture again.
    void next() {}
    std::size_t fromImage() const { return cache.cachedOperations(); }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
    int width;
    int height;
    HDC screen;
    GdiplusFrameCache cache;
    MemoryBitmap whole;
    std::vector<std::uint32_t> cachedPixels;
    std::vector<std::uint32_t> wholePixels;
};
#else
// Offers the same calls as the class above, so the test body is shared. Here the whole picture is
// drawn on demand rather than in play.
class Painters {
public:
    Painters(int width, int height)
        : width(width),
          height(height),
          target(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          whole(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Painters() {
        // Members are destroyed only after this body has run, so the cache is emptied here, while
        // the surfaces still exist.
        cache.reset();
        cairo_surface_destroy(target);
        cairo_surface_destroy(whole);
    }
    Painters(const Painters&) = delete;
    Painters& operator=(const Painters&) = delete;
    bool play(const Frame& frame) {
        cache.play(target, frame, width, height);
        // Cairo requires a flush before the surface's memory is read directly, as at() does.
        cairo_surface_flush(target);
        return cairo_surface_status(target) == CAIRO_STATUS_SUCCESS;
    }
    std::uint32_t cached(int x, int y) const { return at(target, x, y); }
    // The first lookup after next() draws the picture and the later ones only read it, so a frame
    // is drawn whole once rather than once per pixel.
    std::uint32_t drawnWhole(const Frame& frame, int x, int y) {
        if (!drawn) {
            cairo_t* cr = cairo_create(whole);
            playFrame(cr, frame);
            cairo_destroy(cr);
            cairo_surface_flush(whole);
            drawn = true;
        }
        return at(whole, x, y);
    }
    // Has to be called before the first lookup of a new frame, or that frame is compared with the
    // previous picture.
    void next() { drawn = false; }
    std::size_t fromImage() const { return cache.cachedOperations(); }

private:
    static std::uint32_t at(cairo_surface_t* surface, int x, int y) {
        // The stride is in bytes and may exceed the width times four, so it is applied to the byte
        // pointer before the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        // The top byte of a CAIRO_FORMAT_RGB24 pixel is unused, so it is masked off to keep it out
        // of the comparison.
        return row[x] & 0xFFFFFFu;
    }
    int width;
    int height;
    cairo_surface_t* target;
    cairo_surface_t* whole;
    FrameCache cache;
    bool drawn = false;
};
#endif

class CachedPainting : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        controller = new Controller;
        ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        editor = new Editor(controller->editorModel());
    }
    void TearDown() override {
        // The editor works on the controller's model, so it goes first. GoogleTest calls TearDown
        // even when SetUp failed; the editor is then null, and deleting it does nothing.
        delete editor;
        controller->terminate();
        controller->release();
    }
    Controller* controller = nullptr;
    Editor* editor = nullptr;
};

TEST_P(CachedPainting, EveryFrameHasThePixelsOfTheWholeFrame) {
    const int width = static_cast<int>(canvasWidth * GetParam());
    const int height = static_cast<int>(canvasHeight * GetParam());
    // The painters, the controller and the editor last through all the steps, so each frame is
    // cached on top of what the earlier steps left behind.
    Painters painters(width, height);
    Frame frame;
    std::size_t fromImage = 0;
    const std::vector<EditingStep> steps = editingSteps();
    for (const EditingStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*controller, *editor);
        editor->paint(frame, width, height);
        painters.next();
        ASSERT_TRUE(painters.play(frame));
        if (painters.fromImage() > 0) ++fromImage;
        // Two blank pictures would agree at every pixel, so one pixel is first checked against the
        // background colour.
        ASSERT_EQ(painters.drawnWhole(frame, 1, 1), backgroundColour & 0xFFFFFFu)
            << "a blank picture";
        int differing = 0;
        std::string first;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t seen = painters.cached(x, y);
                const std::uint32_t wanted = painters.drawnWhole(frame, x, y);
                if (seen == wanted) continue;
                // Only the first difference is written out; the rest are counted, so a bad frame
                // gives one message instead of one for each pixel.
                if (differing++ == 0) {
                    first = std::to_string(x) + ", " + std::to_string(y) + ": " +
                            std::to_string(seen) + " instead of " + std::to_string(wanted);
                }
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first;
    }
    // Most frames come from the image, or the cache was not tried at all.
    EXPECT_GE(fromImage, steps.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Scales, CachedPainting, ::testing::Values(1.0, 1.5, 2.0, 3.0));

}  // namespace
}  // namespace tarrabel::test
