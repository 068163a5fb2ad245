// How a back end draws each editor frame cheaply, as data: which operations stay as they were
// and can be drawn once into an image kept between frames, which device pixels differ from
// the frame drawn before, and which operations must be drawn anew there. Plain values, no
// drawing: each back end (the cairo frame cache, the GDI+ one) supplies the image and the
// target and follows the plan. User-interface thread.
//
// The pixels are exactly those of the whole frame drawn from scratch, on three grounds:
// - an operation goes into the image only when no operation drawn before it in the frame and
//   left out of the image touches its pixels, so drawing it first changes nothing;
// - outside `regions` every operation whose pixels may touch a pixel is the one drawn there
//   in the previous frame, so the target already holds the right pixel;
// - inside `regions` the target is restored from the image (or cleared) and every operation
//   left out of the image that may touch them is drawn over it, unclipped: one of the
//   regions holds every pixel such an operation may touch.
#pragma once

#include <cstddef>
#include <vector>

#include "Editor/Frame.h"

namespace tarrabel {

// Whole device pixels: left and top inclusive, right and bottom exclusive.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool meets(const PixelBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    PixelBox united(const PixelBox& o) const;
    PixelBox within(int width, int height) const;
    bool operator==(const PixelBox&) const = default;
};

// The device pixels an operation may touch in `frame`: its ink (strokes grown by their pen,
// a polyline's mitred corners included, texts clipped to their boxes) scaled, widened by one
// pixel on every side for rounding and anti-aliasing. Unbounded when not finite.
PixelBox pixelsOf(const DrawOp& op, const Frame& frame);

// The pixels of a width x height target that may differ between two frames: where an
// operation differs (both its old and its new place, a box each), or the whole area when
// the frames cannot be compared operation by operation (another scale or clear colour).
std::vector<PixelBox> changedBoxes(const Frame& before, const Frame& after, int width, int height);
// The box around all of them.
PixelBox changedPixels(const Frame& before, const Frame& after, int width, int height);

class FramePlan {
public:
    // `exactClips`: the back end draws every pixel inside a clip rectangle exactly as it
    // draws it unclipped, so that the image can be mended in place (GDI+); else the image is
    // redrawn whole when operations leave it (cairo, whose clipped anti-aliasing differs).
    explicit FramePlan(bool exactClips = false) : exactClips(exactClips) {}

    struct Step {
        // The image must be drawn anew, from the clear and the operations `imageOps`.
        bool redrawImage = false;
        // The image must be mended within `imageRegion`: cleared there, and the operations
        // `imageOps` drawn clipped to it (only for a plan with exact clips).
        bool updateImage = false;
        PixelBox imageRegion;
        // The region is restored from the image; else it is cleared to the frame's clear.
        bool fromImage = false;
        std::vector<std::size_t> imageOps;  // ascending; with redrawImage or updateImage
        // The operations to draw over the restored region, unclipped; ascending.
        std::vector<std::size_t> drawn;
        // Where the target changes, and every pixel of the operations drawn there: boxes that
        // do not meet; the whole area after reset() or a new size.
        std::vector<PixelBox> regions;
        PixelBox region;  // the box around them all
    };

    // The plan for drawing `frame` over a width x height target that holds the frame planned
    // last (nothing after reset()). The back end follows it, then the plan counts the frame
    // as drawn.
    const Step& plan(const Frame& frame, int width, int height);

    // The frame planned last, or null after reset().
    const Frame* previousFrame() const { return havePrevious ? &previous : nullptr; }

    // The image could not be made: `plan`'s step becomes the whole frame without it.
    void imageFailed();
    // Forgets the image and the previous frame (a new target).
    void reset();

    // What the last plan did, for tests and benchmarks: operations taken from the image (0:
    // none), operations drawn.
    std::size_t cachedOperations() const { return cachedCount; }
    std::size_t drawnOperations() const { return step.drawn.size(); }

private:
    bool imageFits(const Frame& frame, int width, int height) const;
    bool chooseImage(const Frame& frame, int width, int height);
    void drawWhole(const Frame& frame);

    Step step;
    bool exactClips;
    bool haveImage = false;
    bool imageUpdate = false;  // chooseImage's answer: mend the image within imageRegion
    PixelBox imageRegion;
    Frame imageFrame;           // the frame the image was drawn from
    std::vector<bool> inImage;  // by operation of imageFrame
    int imageWidth = 0;
    int imageHeight = 0;
    bool havePrevious = false;
    Frame previous;  // the frame planned last
    int previousWidth = 0;
    int previousHeight = 0;
    std::size_t cachedCount = 0;
};

}  // namespace tarrabel
