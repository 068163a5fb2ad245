// The Windows window's back buffer, drawn through FramePlan: a 32-bit DIB section holding the
// frame shown last, and another holding the image of the operations that did not change
// (panels, captions, knob discs and tracks, labels), mended in place where operations leave
// it. Each frame redraws only the pixels that differ from the frame before: restored 1:1 from
// the image with BitBlt, the operations drawn over it played with GDI+. The pixels are exactly
// those of playFrame (FramePlan says why). User-interface thread, while GDI+ is running.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Editor/Frame.h"
#include "Editor/FramePlan.h"
#include "Editor/Win32/GdiplusPainter.h"

namespace tarrabel {

// A memory device context with a top-down 32-bit DIB section selected into it.
class DibSection {
public:
    DibSection() = default;
    ~DibSection() { release(); }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // A new bitmap of width x height (contents undefined); false when none could be made.
    bool make(int width, int height);
    void release();
    bool ready() const { return dc != nullptr; }
    HDC get() const { return dc; }
    int width() const { return size.cx; }
    int height() const { return size.cy; }
    // Pixel (x, y) as 0x00RRGGBB, within the bitmap only, once GdiFlush has returned.
    std::uint32_t pixel(int x, int y) const;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
    SIZE size{0, 0};
};

class GdiplusFrameCache {
public:
    // Draws `frame` into the back buffer (made or remade at width x height). Returns the
    // pixels it changed, boxes that do not meet (valid until the next call); none, with
    // ready() false, when no buffer could be made.
    const std::vector<PixelBox>& play(const Frame& frame, int width, int height);
    // The back buffer holding the frame played last.
    const DibSection& buffer() const { return target; }
    bool ready() const { return target.ready(); }
    // Forgets everything drawn.
    void reset();

    std::size_t cachedOperations() const { return plan.cachedOperations(); }
    std::size_t drawnOperations() const { return plan.drawnOperations(); }

private:
    FramePlan plan{true};  // GDI+ draws the pixels inside a clip rectangle as without it
    DibSection target;
    DibSection image;
    GdiplusTexts texts;
};

}  // namespace tarrabel
