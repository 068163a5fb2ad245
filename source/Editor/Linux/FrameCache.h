// Replays editor frames onto one target, keeping what did not change drawn: the operations
// equal to the previous frame's at the same place (panels, captions, knob discs and tracks,
// labels) are drawn once into an image of their own, and each frame copies that image and
// draws only the rest over it. The pixels are exactly those of playFrame: an operation goes
// into the image only when no operation drawn before it in the frame and left out of the
// image touches its pixels, so moving it first changes nothing. The window's double buffer
// calls it; user-interface thread.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "Editor/Frame.h"

namespace tarrabel {

class FrameCache {
public:
    FrameCache() = default;
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Draws `frame` over the whole of `target` (width x height device pixels), pixel for
    // pixel as playFrame would.
    void play(cairo_surface_t* target, const Frame& frame, int width, int height);

    // Forgets the image and the previous frame (before the target goes).
    void reset();

    // What the last play did, for tests and benchmarks: the operations drawn from the image
    // (0: the frame was drawn whole) and those drawn over it.
    std::size_t cachedOperations() const { return cachedCount; }
    std::size_t drawnOperations() const { return drawnCount; }

private:
    // Whether the image still holds exactly the cached operations of `frame`.
    bool imageFits(const Frame& frame, int width, int height) const;
    // Draws into a new image the operations of `frame` equal to the previous frame's; false
    // when there are too few to be worth it.
    bool redrawImage(cairo_surface_t* target, const Frame& frame, int width, int height);
    void dropImage();

    cairo_surface_t* image = nullptr;  // the cached operations over the clear
    Frame imageFrame;                  // the frame the image was drawn from
    std::vector<bool> inImage;         // by operation of imageFrame
    std::vector<std::size_t> rest;     // the operations drawn over the image, ascending
    int imageWidth = 0;
    int imageHeight = 0;
    Frame previous;  // the frame played last
    std::size_t cachedCount = 0;
    std::size_t drawnCount = 0;
};

}  // namespace tarrabel
