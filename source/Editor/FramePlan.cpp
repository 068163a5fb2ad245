#include "Editor/FramePlan.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace tarrabel {
namespace {

constexpr int unbounded = 1 << 24;

// The logical box an operation's ink stays within, grown by `margin` on every side.
Box grown(Box box, float margin) {
    return {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
}

Box pointsBox(const Point* points, std::size_t count) {
    if (count == 0) return {};
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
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
            const Point ends[] = {o.from, o.to};
            return grown(pointsBox(ends, 2), o.pen.width / 2);
        }
        Box operator()(const StrokePolyline& o) const {
            return grown(pointsBox(o.points.data(), o.points.size()), 5 * o.pen.width);
        }
        Box operator()(const TextBox& o) const { return o.box; }
    };
    return std::visit(Ink{}, op);
}

bool sameCanvas(const Frame& a, const Frame& b) {
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.clear == b.clear;
}

// Which operation of `before` each operation of `after` stands in for (-1: none): the same
// position while both frames have as many; else the longest run of equal operations at the
// start pairs by position and the rest pairs from the end, so that an operation put in or
// left out (a hover ring) shifts the ones after it without changing them.
std::vector<std::ptrdiff_t> pairing(const Frame& before, const Frame& after) {
    const std::size_t n = after.ops.size();
    const std::size_t m = before.ops.size();
    std::vector<std::ptrdiff_t> pairOf(n, -1);
    if (n == m) {
        for (std::size_t i = 0; i < n; ++i) pairOf[i] = static_cast<std::ptrdiff_t>(i);
        return pairOf;
    }
    const std::size_t common = std::min(n, m);
    std::size_t head = 0;
    while (head < common && after.ops[head] == before.ops[head]) ++head;
    for (std::size_t i = 0; i < head; ++i) pairOf[i] = static_cast<std::ptrdiff_t>(i);
    for (std::size_t k = 1; k <= common - head; ++k)
        pairOf[n - k] = static_cast<std::ptrdiff_t>(m - k);
    return pairOf;
}

// Below this many operations from the image the frame is drawn without one.
constexpr std::size_t fewestCached = 16;

}  // namespace

PixelBox PixelBox::united(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

PixelBox PixelBox::within(int width, int height) const {
    PixelBox box{std::max(left, 0), std::max(top, 0), std::min(right, width),
                 std::min(bottom, height)};
    if (box.empty()) return {};
    return box;
}

PixelBox pixelsOf(const DrawOp& op, const Frame& frame) {
    const Box b = inkBox(op);
    const double left = std::floor(b.x * frame.scaleX) - 1;
    const double top = std::floor(b.y * frame.scaleY) - 1;
    const double right = std::ceil((b.x + b.width) * frame.scaleX) + 1;
    const double bottom = std::ceil((b.y + b.height) * frame.scaleY) + 1;
    constexpr double limit = unbounded;
    if (!(std::fabs(left) < limit && std::fabs(top) < limit && std::fabs(right) < limit &&
          std::fabs(bottom) < limit)) {
        return {-unbounded, -unbounded, unbounded, unbounded};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
            static_cast<int>(bottom)};
}

std::vector<PixelBox> changedBoxes(const Frame& before, const Frame& after, int width, int height) {
    std::vector<PixelBox> changed;
    auto add = [&](const PixelBox& box) {
        const PixelBox inside = box.within(width, height);
        if (!inside.empty()) changed.push_back(inside);
    };
    if (!sameCanvas(before, after)) {
        add({0, 0, width, height});
        return changed;
    }
    const std::vector<std::ptrdiff_t> pairOf = pairing(before, after);
    std::vector<bool> paired(before.ops.size(), false);
    for (std::size_t i = 0; i < after.ops.size(); ++i) {
        const std::ptrdiff_t j = pairOf[i];
        if (j >= 0) {
            paired[static_cast<std::size_t>(j)] = true;
            const DrawOp& old = before.ops[static_cast<std::size_t>(j)];
            if (old == after.ops[i]) continue;
            add(pixelsOf(old, before));
        }
        add(pixelsOf(after.ops[i], after));
    }
    for (std::size_t j = 0; j < before.ops.size(); ++j)
        if (!paired[j]) add(pixelsOf(before.ops[j], before));
    return changed;
}

PixelBox changedPixels(const Frame& before, const Frame& after, int width, int height) {
    PixelBox all;
    for (const PixelBox& box : changedBoxes(before, after, width, height)) all = all.united(box);
    return all;
}

void FramePlan::reset() {
    haveImage = false;
    havePrevious = false;
    previous = Frame{};
    imageFrame = Frame{};
    inImage.clear();
}

void FramePlan::imageFailed() {
    haveImage = false;
    drawWhole(previous);
}

void FramePlan::drawWhole(const Frame& frame) {
    step.redrawImage = false;
    step.updateImage = false;
    step.fromImage = false;
    step.imageOps.clear();
    step.region =
        PixelBox{0, 0, previousWidth, previousHeight}.within(previousWidth, previousHeight);
    step.drawn.clear();
    for (std::size_t i = 0; i < frame.ops.size(); ++i) step.drawn.push_back(i);
    cachedCount = 0;
}

// Whether every operation of the image is in `frame` unchanged, none touched by an
// operation drawn before it and left out of the image.
bool FramePlan::imageFits(const Frame& frame, int width, int height) const {
    if (!haveImage || width != imageWidth || height != imageHeight ||
        !sameCanvas(frame, imageFrame)) {
        return false;
    }
    const std::vector<std::ptrdiff_t> pairOf = pairing(imageFrame, frame);
    std::size_t found = 0;
    std::vector<PixelBox> drawnOver;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        const std::ptrdiff_t j = pairOf[i];
        const bool cached = j >= 0 && inImage[static_cast<std::size_t>(j)];
        if (!cached) {
            drawnOver.push_back(pixelsOf(frame.ops[i], frame));
            continue;
        }
        if (!(frame.ops[i] == imageFrame.ops[static_cast<std::size_t>(j)])) return false;
        ++found;
        if (!drawnOver.empty()) {
            const PixelBox own = pixelsOf(frame.ops[i], frame);
            for (const PixelBox& o : drawnOver)
                if (o.meets(own)) return false;
        }
    }
    const auto inImageCount =
        static_cast<std::size_t>(std::count(inImage.begin(), inImage.end(), true));
    return found == inImageCount;
}

// A new image of the operations equal to the previous frame's; false when there are too few.
// Where an image is kept, only operations it holds unchanged stay in it: once changed, an
// operation is drawn over the image from then on, so that the image is not redrawn for it
// again. With exact clips the image is then mended where operations left it
// (`imageUpdate`), else redrawn.
bool FramePlan::chooseImage(const Frame& frame, int width, int height) {
    const bool hadImage =
        haveImage && width == imageWidth && height == imageHeight && sameCanvas(frame, imageFrame);
    haveImage = false;
    imageUpdate = false;
    if (!havePrevious || !sameCanvas(frame, previous)) return false;
    const std::vector<std::ptrdiff_t> pairOf = pairing(hadImage ? imageFrame : previous, frame);
    const Frame& before = hadImage ? imageFrame : previous;
    std::vector<bool> cached(frame.ops.size(), false);
    std::vector<bool> stays(hadImage ? imageFrame.ops.size() : 0, false);
    std::vector<PixelBox> drawnOver;
    std::size_t count = 0;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        const PixelBox own = pixelsOf(frame.ops[i], frame);
        const std::ptrdiff_t j = pairOf[i];
        const auto old = static_cast<std::size_t>(j);
        bool keep = j >= 0 && (!hadImage || inImage[old]) && frame.ops[i] == before.ops[old];
        for (std::size_t k = 0; keep && k < drawnOver.size(); ++k) keep = !drawnOver[k].meets(own);
        if (keep) {
            cached[i] = true;
            ++count;
            if (hadImage) stays[old] = true;
        } else {
            drawnOver.push_back(own);
        }
    }
    if (count < fewestCached) return false;
    if (hadImage && exactClips) {
        PixelBox left;
        for (std::size_t j = 0; j < imageFrame.ops.size(); ++j)
            if (inImage[j] && !stays[j])
                left = left.united(pixelsOf(imageFrame.ops[j], imageFrame));
        imageUpdate = true;
        imageRegion = left.within(width, height);
    }
    inImage = std::move(cached);
    imageFrame = frame;
    haveImage = true;
    return true;
}

const FramePlan::Step& FramePlan::plan(const Frame& frame, int width, int height) {
    const bool sameTarget = havePrevious && width == previousWidth && height == previousHeight;
    std::vector<PixelBox> boxes;
    if (sameTarget) {
        boxes = changedBoxes(previous, frame, width, height);
    } else if (width > 0 && height > 0) {
        boxes.push_back({0, 0, width, height});
    }
    step.redrawImage = false;
    step.updateImage = false;
    step.imageRegion = {};
    step.fromImage = false;
    step.imageOps.clear();
    step.drawn.clear();
    if (imageFits(frame, width, height)) {
        step.fromImage = true;
    } else if (sameTarget && chooseImage(frame, width, height)) {
        step.fromImage = true;
        step.updateImage = imageUpdate;
        step.redrawImage = !imageUpdate;
        step.imageRegion = imageUpdate ? imageRegion : PixelBox{0, 0, width, height};
        imageWidth = width;
        imageHeight = height;
    } else {
        haveImage = false;
    }
    // From here on the image's frame is this one (equal in every cached operation), so that
    // the next frame pairs its operations with this frame's.
    std::vector<bool> cachedNow(frame.ops.size(), false);
    if (step.fromImage) {
        const std::vector<std::ptrdiff_t> pairOf = pairing(imageFrame, frame);
        for (std::size_t i = 0; i < frame.ops.size(); ++i) {
            const std::ptrdiff_t j = pairOf[i];
            cachedNow[i] = j >= 0 && inImage[static_cast<std::size_t>(j)];
        }
        inImage = cachedNow;
        imageFrame = frame;
    }
    cachedCount = 0;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (!cachedNow[i]) continue;
        ++cachedCount;
        if (step.redrawImage ||
            (step.updateImage && pixelsOf(frame.ops[i], frame).meets(step.imageRegion))) {
            step.imageOps.push_back(i);
        }
    }
    // The boxes grow by every operation drawn in them until each lies wholly inside one, so
    // that they are drawn unclipped, exactly as in the whole frame; boxes that meet are
    // joined, so that none is drawn twice.
    for (bool grew = !boxes.empty(); grew;) {
        grew = false;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size();) {
                if (boxes[a].meets(boxes[b])) {
                    boxes[a] = boxes[a].united(boxes[b]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                    grew = true;
                } else {
                    ++b;
                }
            }
        }
        for (std::size_t i = 0; i < frame.ops.size(); ++i) {
            if (cachedNow[i]) continue;
            const PixelBox own = pixelsOf(frame.ops[i], frame).within(width, height);
            if (own.empty()) continue;
            for (PixelBox& box : boxes) {
                if (!own.meets(box)) continue;
                const PixelBox wider = box.united(own);
                if (!(wider == box)) {
                    box = wider;
                    grew = true;
                }
            }
        }
    }
    PixelBox all;
    for (const PixelBox& box : boxes) all = all.united(box);
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (cachedNow[i]) continue;
        const PixelBox own = pixelsOf(frame.ops[i], frame);
        for (const PixelBox& box : boxes) {
            if (own.meets(box)) {
                step.drawn.push_back(i);
                break;
            }
        }
    }
    step.regions = std::move(boxes);
    step.region = all;
    previous = frame;
    previousWidth = width;
    previousHeight = height;
    havePrevious = true;
    return step;
}

}  // namespace tarrabel
