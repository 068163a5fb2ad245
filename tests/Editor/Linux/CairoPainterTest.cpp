// The cairo back end played into image surfaces: crisp fills, the canvas transform, arcs in
// the GDI+ angle convention on circles and ellipses, dashes, and Pango text boxes
// (centred, clipped, ellipsized, invalid UTF-8 drawn as U+FFFD).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Editor/DisplayText.h"
#include "Editor/Frame.h"
#include "Editor/Linux/CairoPainter.h"

namespace tarrabel::test {
namespace {

constexpr Argb black = 0xFF000000;
constexpr Argb white = 0xFFFFFFFF;

class Canvas {
public:
    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Canvas() { cairo_surface_destroy(surface); }

    void play(const Frame& frame) {
        cairo_t* cr = cairo_create(surface);
        playFrame(cr, frame);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    std::uint32_t at(int x, int y) const {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        return 0xFF000000u | (row[x] & 0xFFFFFFu);
    }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // The bounding box of every pixel that is not black; false when there is none.
    bool ink(int& left, int& top, int& right, int& bottom) const {
        left = width();
        top = height();
        right = -1;
        bottom = -1;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (at(x, y) == black) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right >= 0;
    }
    cairo_surface_t* image() const { return surface; }

private:
    cairo_surface_t* surface;
};

// Mostly covered by a white shape (anti-aliased edges count from half coverage).
bool lit(std::uint32_t pixel) { return (pixel & 0xFF) >= 0x80; }

Frame frameOf(std::vector<DrawOp> ops, float scale = 1) {
    Frame frame;
    frame.scaleX = scale;
    frame.scaleY = scale;
    frame.clear = black;
    frame.ops = std::move(ops);
    return frame;
}

TEST(CairoPainter, FillsAtWholePixelsAreCrispAndFollowTheCanvasScale) {
    Canvas canvas(80, 60);
    canvas.play(frameOf({FillBox{{22, 10, 3, 20}, 0xFF94EDAE}}));
    for (int x = 22; x <= 24; ++x) EXPECT_EQ(canvas.at(x, 15), 0xFF94EDAEu) << x;
    EXPECT_EQ(canvas.at(21, 15), black);
    EXPECT_EQ(canvas.at(25, 15), black);
    EXPECT_EQ(canvas.at(23, 9), black);
    EXPECT_EQ(canvas.at(23, 30), black);

    // Scale 2 doubles every coordinate and size; each axis on its own.
    canvas.play(frameOf({FillBox{{10, 5, 3, 4}, white}}, 2));
    EXPECT_EQ(canvas.at(20, 10), white);
    EXPECT_EQ(canvas.at(25, 17), white);
    EXPECT_EQ(canvas.at(26, 17), black);
    EXPECT_EQ(canvas.at(25, 18), black);
    Frame wide = frameOf({FillBox{{10, 5, 3, 4}, white}});
    wide.scaleX = 2;
    canvas.play(wide);
    EXPECT_EQ(canvas.at(25, 8), white);
    EXPECT_EQ(canvas.at(25, 9), black);
}

TEST(CairoPainter, ArcsRunClockwiseFromThePositiveXAxis) {
    // A knob track: 135 degrees over 270, the gap at the bottom.
    Canvas canvas(100, 100);
    const Box box{20, 20, 60, 60};
    canvas.play(frameOf({StrokeArc{box, 135, 270, Pen{white, 3, false}}}));
    EXPECT_EQ(canvas.at(50, 20), white);  // top
    EXPECT_EQ(canvas.at(20, 50), white);  // left
    EXPECT_EQ(canvas.at(80, 50), white);  // right
    EXPECT_EQ(canvas.at(50, 80), black);  // bottom: the gap

    // 0 over 90 is the lower right quarter (y points down).
    canvas.play(frameOf({StrokeArc{box, 0, 90, Pen{white, 3, false}}}));
    const int d = static_cast<int>(std::lround(30 / std::sqrt(2.0)));
    EXPECT_EQ(canvas.at(50 + d, 50 + d), white);
    EXPECT_EQ(canvas.at(50 + d, 50 - d), black);
    EXPECT_EQ(canvas.at(50 - d, 50 + d), black);

    // A sweep of 0 draws nothing, as a knob at its minimum shows no value arc.
    canvas.play(frameOf({StrokeArc{box, 135, 0, Pen{white, 3, false}}}));
    int l, t, r, b;
    EXPECT_FALSE(canvas.ink(l, t, r, b));
}

TEST(CairoPainter, EllipseArcAnglesAreTheRaysAngles) {
    // On a 200 x 100 ellipse the ray at 45 degrees meets the curve where x = y from the
    // centre: ab / sqrt(a^2 + b^2) = 44.7; the parametric 45 degrees would be (70.7, 35.4).
    Canvas canvas(240, 140);
    canvas.play(frameOf({StrokeArc{{20, 20, 200, 100}, 40, 10, Pen{white, 3, false}}}));
    EXPECT_TRUE(lit(canvas.at(120 + 45, 70 + 45)));
    EXPECT_EQ(canvas.at(120 + 71, 70 + 35), black);
}

TEST(CairoPainter, EllipsesAreInscribedInTheirBox) {
    Canvas canvas(100, 60);
    canvas.play(frameOf({FillEllipse{{10, 10, 80, 40}, white}}));
    EXPECT_EQ(canvas.at(50, 30), white);
    EXPECT_EQ(canvas.at(12, 30), white);
    EXPECT_EQ(canvas.at(50, 11), white);
    EXPECT_EQ(canvas.at(12, 12), black);  // the box's corner lies outside
    EXPECT_EQ(canvas.at(9, 30), black);
    int l, t, r, b;
    ASSERT_TRUE(canvas.ink(l, t, r, b));
    EXPECT_EQ(l, 10);
    EXPECT_EQ(r, 89);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(b, 49);
}

TEST(CairoPainter, DashedPensDrawThreeWidthsAndLeaveOneOut) {
    Canvas canvas(60, 10);
    canvas.play(frameOf({StrokeLine{{0, 5}, {60, 5}, Pen{white, 2, true}}}));
    // Width 2: 6 pixels drawn, 2 left out, repeating.
    for (int x : {1, 4, 9, 12, 17}) EXPECT_EQ(canvas.at(x, 5), white) << x;
    for (int x : {6, 7, 14, 15, 22}) EXPECT_EQ(canvas.at(x, 5), black) << x;
    // A solid pen of width 2 covers rows 4 and 5 only.
    canvas.play(frameOf({StrokeLine{{0, 5}, {60, 5}, Pen{white, 2, false}}}));
    EXPECT_EQ(canvas.at(7, 4), white);
    EXPECT_EQ(canvas.at(7, 5), white);
    EXPECT_EQ(canvas.at(7, 3), black);
    EXPECT_EQ(canvas.at(7, 6), black);
}

TEST(CairoPainter, TextIsCentredInItsBoxOnOneLineAndCut) {
    Canvas canvas(300, 60);
    const Box box{20, 10, 260, 40};
    canvas.play(frameOf({TextBox{"TARRABEL", box, 20, white, true, true}}));
    int l, t, r, b;
    ASSERT_TRUE(canvas.ink(l, t, r, b));
    EXPECT_NEAR((l + r) / 2.0, box.x + box.width / 2, 2.0);
    EXPECT_NEAR((t + b) / 2.0, box.y + box.height / 2, 3.0);

    canvas.play(frameOf({TextBox{"TARRABEL", box, 20, white, true, false}}));
    ASSERT_TRUE(canvas.ink(l, t, r, b));
    EXPECT_GE(l, 20);
    EXPECT_LE(l, 24);

    // Too long for its box: cut with an ellipsis, nothing outside the box, one line.
    const std::string longText(200, 'W');
    canvas.play(frameOf({TextBox{longText, {20, 10, 100, 40}, 14, white, false, false}}));
    ASSERT_TRUE(canvas.ink(l, t, r, b));
    EXPECT_GE(l, 20);
    EXPECT_LE(r, 119);
    EXPECT_GT(r, 100);
    EXPECT_LT(b - t, 20);
}

TEST(CairoPainter, MeasuresWithTheFallbackFontAndGrowsWithSize) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    const float small = measureText(cr, "FACTORY PRESETS", 12, false);
    EXPECT_GT(small, 40.0f);
    EXPECT_NEAR(measureText(cr, "FACTORY PRESETS", 24, false), 2 * small, small * 0.1);
    EXPECT_GT(measureText(cr, "FACTORY PRESETS", 12, true), small);
    EXPECT_EQ(measureText(cr, "", 12, false), 0.0f);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

TEST(CairoPainter, InvalidUtf8IsDrawnWithReplacementCharacters) {
    Canvas bytes(200, 40);
    Canvas replaced(200, 40);
    const Box box{0, 0, 200, 40};
    bytes.play(frameOf({TextBox{"Kick \xFF\xFE one", box, 14, white, false, false}}));
    replaced.play(
        frameOf({TextBox{"Kick \xEF\xBF\xBD\xEF\xBF\xBD one", box, 14, white, false, false}}));
    int l, t, r, b;
    ASSERT_TRUE(bytes.ink(l, t, r, b));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(bytes.at(x, y), replaced.at(x, y)) << x << "," << y;
    }
}

TEST(DisplayText, ReplacesEachMaximalInvalidSequence) {
    struct Case {
        const char* bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"Rock & Roll", "Rock & Roll"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"\xF0\x9F\x8E\xB5 kick", "\xF0\x9F\x8E\xB5 kick"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong: each byte
        {"\xE2\x82"
         "A",
         "\xEF\xBF\xBD"
         "A"},                                                     // cut short: one
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xE2\x82", "end\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(displayableUtf8(c.bytes), c.shown) << c.bytes;
}

}  // namespace
}  // namespace tarrabel::test
