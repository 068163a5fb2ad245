// The window's frame cache against frames drawn whole: after every step of an editing
// session (hover, drags of a knob and of an envelope knob, a page switch, a layer switched
// off, a hovered button) at several scales, the cached target holds exactly the pixels of
// the same frame played from scratch; and an unchanged operation under a changed one is
// never taken into the cache out of order.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Linux/CairoPainter.h"
#include "Editor/Linux/FrameCache.h"
#include "Vst3/Controller.h"

namespace tarrabel::test {
namespace {

class Image {
public:
    Image(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_surface_t* get() const { return surface; }
    // The first pixel (x, y) where the two differ, or false.
    bool differs(const Image& other, int& x, int& y) const {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        for (y = 0; y < height; ++y) {
            const auto* a =
                reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                       y * cairo_image_surface_get_stride(surface));
            const auto* b = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(other.surface) +
                y * cairo_image_surface_get_stride(other.surface));
            for (x = 0; x < width; ++x)
                if ((a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu)) return true;
        }
        return false;
    }

private:
    cairo_surface_t* surface;
};

// Plays `frame` through the cache onto `cached` and whole onto a fresh image; true when
// every pixel agrees.
::testing::AssertionResult samePixels(FrameCache& cache, Image& cached, const Frame& frame,
                                      int width, int height) {
    cache.play(cached.get(), frame, width, height);
    Image whole(width, height);
    cairo_t* cr = cairo_create(whole.get());
    playFrame(cr, frame);
    cairo_destroy(cr);
    int x = 0, y = 0;
    if (cached.differs(whole, x, y))
        return ::testing::AssertionFailure() << "first differing pixel at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

class FrameCacheSession : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        controller = new Controller;
        ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        editor = new Editor(controller->editorModel());
    }
    void TearDown() override {
        delete editor;
        controller->terminate();
        controller->release();
    }
    Controller* controller = nullptr;
    Editor* editor = nullptr;
};

TEST_P(FrameCacheSession, EveryFrameHasThePixelsOfTheWholeFrame) {
    const int width = static_cast<int>(canvasWidth * GetParam());
    const int height = static_cast<int>(canvasHeight * GetParam());
    auto paramOf = [](int row) { return controlTable()[static_cast<unsigned>(row)].param; };
    struct Step {
        std::string name;
        std::function<void()> act;
    };
    std::vector<Step> steps{{"first frame", [] {}},
                            {"hover a knob", [&] { editor->setHover(3, 0); }}};
    for (int k = 1; k <= 6; ++k)
        steps.push_back({"drag the pitch " + std::to_string(k),
                         [&, k] { controller->setParamNormalized(paramOf(3), 0.15 * k); }});
    for (int k = 1; k <= 4; ++k)
        steps.push_back({"drag the amp decay " + std::to_string(k), [&, k] {
                             editor->setHover(6, 0);
                             controller->setParamNormalized(paramOf(6), 0.2 * k);
                         }});
    steps.push_back({"Kick A off", [&] { controller->setParamNormalized(0, 0.0); }});
    steps.push_back({"master page", [&] { editor->showPage(2); }});
    steps.push_back({"hover LOAD", [&] { editor->setHover(-1, 2); }});
    steps.push_back({"unchanged", [] {}});

    FrameCache cache;
    Image cached(width, height);
    Frame frame;
    std::size_t framesFromCache = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        editor->paint(frame, width, height);
        EXPECT_TRUE(samePixels(cache, cached, frame, width, height));
        if (cache.cachedOperations() > 0) ++framesFromCache;
    }
    // The drags and the unchanged frame at least come from the cache.
    EXPECT_GE(framesFromCache, 9u);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameCacheSession, ::testing::Values(1.0, 1.5, 2.0));

TEST(FrameCache, AnUnchangedOperationOverAChangedOneStaysAboveIt) {
    // A half-transparent disc over a box whose colour changes every frame, beside enough
    // unchanged boxes for the cache to be used.
    Frame frame;
    frame.clear = 0xFF000000;
    frame.ops.emplace_back(FillBox{{10, 10, 40, 40}, 0xFF2040FF});
    frame.ops.emplace_back(FillEllipse{{20, 20, 40, 40}, 0x80FF8000});
    for (int k = 0; k < 20; ++k)
        frame.ops.emplace_back(FillBox{{70.0f + 4 * static_cast<float>(k), 10, 3, 3}, 0xFFFFFFFF});
    FrameCache cache;
    Image cached(120, 80);
    for (const Argb colour : {0xFF2040FFu, 0xFF20FF40u, 0xFFFF2040u}) {
        std::get<FillBox>(frame.ops[0]).colour = colour;
        EXPECT_TRUE(samePixels(cache, cached, frame, 120, 80));
    }
    EXPECT_GT(cache.cachedOperations(), 0u);
    EXPECT_EQ(cache.drawnOperations(), 2u);  // the box and the disc over it
}

TEST(FrameCache, ANewSizeOrScaleDrawsTheWholeFrame) {
    Frame frame;
    frame.clear = 0xFF101010;
    for (int k = 0; k < 20; ++k)
        frame.ops.emplace_back(FillBox{{4.0f * static_cast<float>(k), 5, 3, 3}, 0xFFFFFFFF});
    FrameCache cache;
    Image small(100, 20);
    EXPECT_TRUE(samePixels(cache, small, frame, 100, 20));
    EXPECT_TRUE(samePixels(cache, small, frame, 100, 20));
    EXPECT_EQ(cache.drawnOperations(), 0u);
    frame.scaleX = frame.scaleY = 2;
    Image large(200, 40);
    EXPECT_TRUE(samePixels(cache, large, frame, 200, 40));
    EXPECT_EQ(cache.cachedOperations(), 0u);
}

}  // namespace
}  // namespace tarrabel::test
