// A frame of the editor as data: the ordered list of drawing operations that painting
// produces, in logical canvas pixels, with the transform that maps the canvas onto the
// drawable area. Each platform's back end plays the list (GDI+ on Windows, cairo with
// Pango on Linux); tests read it natively. Plain values, user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tarrabel {

using Argb = std::uint32_t;  // 0xAARRGGBB

struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};

struct Box {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const Box&) const = default;
};

struct Pen {
    Argb colour = 0;
    float width = 1;
    bool dashed = false;  // the platform's standard dash pattern
    bool operator==(const Pen&) const = default;
};

// A solid rectangle.
struct FillBox {
    Box box;
    Argb colour = 0;
    bool operator==(const FillBox&) const = default;
};

// A solid ellipse inscribed in `box`.
struct FillEllipse {
    Box box;
    Argb colour = 0;
    bool operator==(const FillEllipse&) const = default;
};

// The outline of the ellipse inscribed in `box`.
struct StrokeEllipse {
    Box box;
    Pen pen;
    bool operator==(const StrokeEllipse&) const = default;
};

// An arc of the ellipse inscribed in `box`; degrees, clockwise from the positive x axis
// with y pointing down (the GDI+ convention).
struct StrokeArc {
    Box box;
    float startDegrees = 0;
    float sweepDegrees = 0;
    Pen pen;
    bool operator==(const StrokeArc&) const = default;
};

struct StrokeLine {
    Point from;
    Point to;
    Pen pen;
    bool operator==(const StrokeLine&) const = default;
};

// Connected segments through every point in order (a closed shape repeats its first point).
struct StrokePolyline {
    std::vector<Point> points;
    Pen pen;
    bool operator==(const StrokePolyline&) const = default;
};

// One line of text centred vertically in `box`, left-aligned or centred horizontally,
// cut with an ellipsis when too long.
struct TextBox {
    std::string text;  // UTF-8
    Box box;
    float size = 10;  // pixels
    Argb colour = 0;
    bool bold = false;
    bool centered = false;
    bool operator==(const TextBox&) const = default;
};

using DrawOp = std::variant<FillBox, FillEllipse, StrokeEllipse, StrokeArc, StrokeLine,
                            StrokePolyline, TextBox>;

// The typeface every text asks for first; back ends fall back to the generic sans-serif.
inline constexpr const char* frameFontFamily = "Segoe UI";

struct Frame {
    // Device pixels per logical pixel along each axis: the drawable area over 1040 x 780.
    float scaleX = 1;
    float scaleY = 1;
    Argb clear = 0;  // the whole area is cleared to this first
    std::vector<DrawOp> ops;
};

}  // namespace tarrabel
