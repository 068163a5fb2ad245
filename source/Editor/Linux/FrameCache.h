// Replays editor frames onto one target that keeps what it showed, following FramePlan: the
// operations that did not change (panels, captions, knob discs and tracks, labels) are drawn
// once into an image of their own, and each frame redraws only the pixels that differ from
// the frame before, from that image and the operations drawn over it. The pixels are exactly
// those of playFrame (FramePlan says why). The window's double buffer calls it;
// user-interface thread.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "Editor/Frame.h"
#include "Editor/FramePlan.h"

namespace tarrabel {

class FrameCache {
public:
    FrameCache() = default;
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Draws `frame` over `target` (width x height device pixels), which holds the frame this
    // cache played last, pixel for pixel as playFrame would. Returns the pixels it changed,
    // boxes that do not meet (valid until the next call).
    const std::vector<PixelBox>& play(cairo_surface_t* target, const Frame& frame, int width,
                                      int height);

    // Forgets the image and the previous frame (before the target goes, or for a new one).
    void reset();

    // What the last play did, for tests and benchmarks: the operations drawn from the image
    // (0: none) and those drawn over it.
    std::size_t cachedOperations() const { return plan.cachedOperations(); }
    std::size_t drawnOperations() const { return plan.drawnOperations(); }

private:
    void dropImage();

    FramePlan plan;
    cairo_surface_t* image = nullptr;  // the clear and the cached operations
};

}  // namespace tarrabel
