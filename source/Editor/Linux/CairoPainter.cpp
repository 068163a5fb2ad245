#include "Editor/Linux/CairoPainter.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

#include "Core/Constants.h"
#include "Editor/DisplayText.h"

namespace tarrabel {
namespace {

// fontconfig picks the first family it has; "sans-serif" is its generic alias.
constexpr const char* fontFamilies = "Segoe UI,sans-serif";

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

void setColour(cairo_t* cr, Argb colour) {
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, ((colour >> 24) & 0xFF) / 255.0);
}

void setPen(cairo_t* cr, const Pen& pen) {
    setColour(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10.0);
    if (pen.dashed) {
        // The GDI+ dash: three pen widths drawn, one left out.
        const double pattern[] = {3.0 * pen.width, 1.0 * pen.width};
        cairo_set_dash(cr, pattern, 2, 0.0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0.0);
    }
}

// The parametric angle of the point where a ray at `degrees` (clockwise from +x, y down)
// leaves the centre of an ellipse with half axes rx, ry: for a circle, the angle itself.
double parametricAngle(double degrees, double rx, double ry) {
    const double theta = degrees * pi / 180.0;
    return std::atan2(rx * std::sin(theta), ry * std::cos(theta));
}

// Adds the ellipse arc inscribed in `box` to the path, from `start` over `sweep` degrees.
void ellipseArcPath(cairo_t* cr, const Box& box, double start, double sweep) {
    const double rx = box.width / 2.0;
    const double ry = box.height / 2.0;
    if (!(rx > 0) || !(ry > 0)) return;
    const double from = parametricAngle(start, rx, ry);
    double to = from + (sweep >= 0 ? twoPi : -twoPi);
    if (std::fabs(sweep) < 360.0) {
        // The end is where the ray at start + sweep meets the ellipse, reached in the
        // sweep's direction.
        double delta = parametricAngle(start + sweep, rx, ry) - from;
        if (sweep >= 0) {
            while (delta < 0) delta += twoPi;
        } else {
            while (delta > 0) delta -= twoPi;
        }
        to = from + delta;
    }
    cairo_save(cr);
    cairo_translate(cr, box.x + rx, box.y + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    if (sweep >= 0) {
        cairo_arc(cr, 0, 0, 1, from, to);
    } else {
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    }
    cairo_restore(cr);
}

void ellipsePath(cairo_t* cr, const Box& box) {
    ellipseArcPath(cr, box, 0.0, 360.0);
    cairo_close_path(cr);
}

LayoutPtr makeLayout(cairo_t* cr, const std::string& utf8, float size, bool bold) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    // Glyph positions must not snap to device pixels, or a frame laid out at one scale
    // would differ from the same frame at another.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout.get());

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, fontFamilies);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);

    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    const std::string shown = displayableUtf8(utf8);
    pango_layout_set_text(layout.get(), shown.data(), static_cast<int>(shown.size()));
    return layout;
}

void drawText(cairo_t* cr, const TextBox& text) {
    if (text.text.empty() || !(text.box.width > 0) || !(text.box.height > 0) || !(text.size > 0)) {
        return;
    }
    LayoutPtr layout = makeLayout(cr, text.text, text.size, text.bold);
    pango_layout_set_width(layout.get(), static_cast<int>(text.box.width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout.get(), text.centered ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    const double top = text.box.y + (text.box.height - double(height) / PANGO_SCALE) / 2.0;

    cairo_save(cr);
    cairo_rectangle(cr, text.box.x, text.box.y, text.box.width, text.box.height);
    cairo_clip(cr);
    setColour(cr, text.colour);
    cairo_move_to(cr, text.box.x, top);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

void play(cairo_t* cr, const FillBox& op) {
    setColour(cr, op.colour);
    cairo_rectangle(cr, op.box.x, op.box.y, op.box.width, op.box.height);
    cairo_fill(cr);
}

void play(cairo_t* cr, const FillEllipse& op) {
    setColour(cr, op.colour);
    ellipsePath(cr, op.box);
    cairo_fill(cr);
}

void play(cairo_t* cr, const StrokeEllipse& op) {
    setPen(cr, op.pen);
    ellipsePath(cr, op.box);
    cairo_stroke(cr);
}

void play(cairo_t* cr, const StrokeArc& op) {
    setPen(cr, op.pen);
    ellipseArcPath(cr, op.box, op.startDegrees, op.sweepDegrees);
    cairo_stroke(cr);
}

void play(cairo_t* cr, const StrokeLine& op) {
    setPen(cr, op.pen);
    cairo_move_to(cr, op.from.x, op.from.y);
    cairo_line_to(cr, op.to.x, op.to.y);
    cairo_stroke(cr);
}

void play(cairo_t* cr, const StrokePolyline& op) {
    if (op.points.size() < 2) return;
    setPen(cr, op.pen);
    cairo_move_to(cr, op.points[0].x, op.points[0].y);
    for (std::size_t i = 1; i < op.points.size(); ++i) {
        cairo_line_to(cr, op.points[i].x, op.points[i].y);
    }
    cairo_stroke(cr);
}

void play(cairo_t* cr, const TextBox& op) { drawText(cr, op); }

// Plays the operations for which `wanted(index)` holds, in order, over what is there.
template <class Wanted>
void playWhere(cairo_t* cr, const Frame& frame, Wanted&& wanted) {
    if (!(frame.scaleX > 0 && frame.scaleY > 0)) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_scale(cr, frame.scaleX, frame.scaleY);
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (!wanted(i)) continue;
        std::visit([cr](const auto& shape) { play(cr, shape); }, frame.ops[i]);
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void clearFrame(cairo_t* cr, const Frame& frame) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setColour(cr, frame.clear);
    cairo_paint(cr);
    cairo_restore(cr);
}

void playFrame(cairo_t* cr, const Frame& frame) {
    clearFrame(cr, frame);
    playWhere(cr, frame, [](std::size_t) { return true; });
}

void playOperations(cairo_t* cr, const Frame& frame, const std::vector<std::size_t>& indices) {
    std::size_t next = 0;
    playWhere(cr, frame, [&](std::size_t i) {
        while (next < indices.size() && indices[next] < i) ++next;
        return next < indices.size() && indices[next] == i;
    });
}

float measureText(cairo_t* cr, const std::string& utf8, float size, bool bold) {
    if (utf8.empty() || !(size > 0)) return 0.0f;
    LayoutPtr layout = makeLayout(cr, utf8, size, bold);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    return static_cast<float>(width) / PANGO_SCALE;
}

}  // namespace tarrabel
