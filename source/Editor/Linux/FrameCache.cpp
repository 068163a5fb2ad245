#include "Editor/Linux/FrameCache.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "Editor/Linux/CairoPainter.h"

namespace tarrabel {
namespace {

// Device pixels an operation may touch, whole pixels, inclusive of anti-aliased edges.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
    bool meets(const PixelBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// The logical box an operation's ink stays within, grown by `margin` on every side.
Box grown(Box box, float margin) {
    return {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
}

Box pointsBox(const std::vector<Point>& points) {
    if (points.empty()) return {};
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Strokes reach half the pen's width beyond their path; a mitred corner up to the miter
// limit (10) times that. Texts are clipped to their boxes.
Box inkBox(const DrawOp& op) {
    struct Ink {
        Box operator()(const FillBox& o) const { return o.box; }
        Box operator()(const FillEllipse& o) const { return o.box; }
        Box operator()(const StrokeEllipse& o) const { return grown(o.box, o.pen.width / 2); }
        Box operator()(const StrokeArc& o) const { return grown(o.box, o.pen.width / 2); }
        Box operator()(const StrokeLine& o) const {
            return grown(pointsBox({o.from, o.to}), o.pen.width / 2);
        }
        Box operator()(const StrokePolyline& o) const {
            return grown(pointsBox(o.points), 5 * o.pen.width);
        }
        Box operator()(const TextBox& o) const { return o.box; }
    };
    return std::visit(Ink{}, op);
}

// One device pixel more on every side than the scaled box covers, for rounding and the
// anti-aliasing filter; everything when the box is not finite.
PixelBox pixelsOf(const DrawOp& op, const Frame& frame) {
    const Box b = inkBox(op);
    const double left = std::floor(b.x * frame.scaleX) - 1;
    const double top = std::floor(b.y * frame.scaleY) - 1;
    const double right = std::ceil((b.x + b.width) * frame.scaleX) + 1;
    const double bottom = std::ceil((b.y + b.height) * frame.scaleY) + 1;
    constexpr double limit = 1 << 24;
    if (!(std::fabs(left) < limit && std::fabs(top) < limit && std::fabs(right) < limit &&
          std::fabs(bottom) < limit)) {
        return {-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
            static_cast<int>(bottom)};
}

bool sameCanvas(const Frame& a, const Frame& b) {
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.clear == b.clear &&
           a.ops.size() == b.ops.size();
}

// Below this many unchanged operations the frame is drawn whole.
constexpr std::size_t fewestCached = 16;

}  // namespace

FrameCache::~FrameCache() { dropImage(); }

void FrameCache::reset() {
    dropImage();
    previous = Frame{};
}

void FrameCache::dropImage() {
    if (image != nullptr) cairo_surface_destroy(image);
    image = nullptr;
    inImage.clear();
    rest.clear();
}

bool FrameCache::imageFits(const Frame& frame, int width, int height) const {
    if (image == nullptr || width != imageWidth || height != imageHeight ||
        !sameCanvas(frame, imageFrame)) {
        return false;
    }
    // Every cached operation is unchanged, and none is touched by an operation drawn
    // before it over the image.
    std::vector<PixelBox> over;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (!inImage[i]) {
            over.push_back(pixelsOf(frame.ops[i], frame));
            continue;
        }
        if (!(frame.ops[i] == imageFrame.ops[i])) return false;
        if (!over.empty()) {
            const PixelBox own = pixelsOf(frame.ops[i], frame);
            for (const PixelBox& o : over)
                if (o.meets(own)) return false;
        }
    }
    return true;
}

bool FrameCache::redrawImage(cairo_surface_t* target, const Frame& frame, int width, int height) {
    dropImage();
    if (!sameCanvas(frame, previous)) return false;
    std::vector<bool> cached(frame.ops.size(), false);
    std::vector<std::size_t> drawnOver;
    std::vector<std::size_t> cachedIndices;
    std::vector<PixelBox> over;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        const PixelBox own = pixelsOf(frame.ops[i], frame);
        bool keep = frame.ops[i] == previous.ops[i];
        for (std::size_t k = 0; keep && k < over.size(); ++k) keep = !over[k].meets(own);
        if (keep) {
            cached[i] = true;
            cachedIndices.push_back(i);
        } else {
            over.push_back(own);
            drawnOver.push_back(i);
        }
    }
    if (cachedIndices.size() < fewestCached) return false;
    image = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        dropImage();
        return false;
    }
    cairo_t* cr = cairo_create(image);
    clearFrame(cr, frame);
    playOperations(cr, frame, cachedIndices);
    cairo_destroy(cr);
    imageFrame = frame;
    inImage = std::move(cached);
    rest = std::move(drawnOver);
    imageWidth = width;
    imageHeight = height;
    return true;
}

void FrameCache::play(cairo_surface_t* target, const Frame& frame, int width, int height) {
    const bool cached =
        imageFits(frame, width, height) || redrawImage(target, frame, width, height);
    cairo_t* cr = cairo_create(target);
    if (cached) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        playOperations(cr, frame, rest);
        cachedCount = frame.ops.size() - rest.size();
        drawnCount = rest.size();
    } else {
        playFrame(cr, frame);
        cachedCount = 0;
        drawnCount = frame.ops.size();
    }
    cairo_destroy(cr);
    previous = frame;
}

}  // namespace tarrabel
