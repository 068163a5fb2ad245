// The Windows window's back buffer, drawn through FramePlan: a bitmap like the window's holding
// the frame shown last, and another holding the image of the operations that did not change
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

// A memory device context with a bitmap selected into it: one compatible with a device
// context (the window's: GDI+ draws text into it as into the window's own bitmaps), or a
// 32-bit DIB section.
class MemoryBitmap {
public:
    MemoryBitmap() = default;
    ~MemoryBitmap() { release(); }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    // A new bitmap of width x height (contents undefined) compatible with `like`, or a DIB
    // section without; false when none could be made.
    bool make(int width, int height, HDC like);
    void release();
    bool ready() const { return dc != nullptr; }
    HDC get() const { return dc; }
    int width() const { return size.cx; }
    int height() const { return size.cy; }
    // Every pixel as 0x00RRGGBB, row by row from the top; none when they cannot be read.
    std::vector<std::uint32_t> pixels() const;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    SIZE size{0, 0};
};

class GdiplusFrameCache {
public:
    // Draws `frame` into the back buffer (made or remade at width x height, compatible with
    // `like`, the window's device context; it is only read then). Returns the
    // pixels it changed, boxes that do not meet (valid until the next call); none, with
    // ready() false, when no buffer could be made.
    const std::vector<PixelBox>& play(const Frame& frame, int width, int height, HDC like);
    // The back buffer holding the frame played last.
    const MemoryBitmap& buffer() const { return target; }
    bool ready() const { return target.ready(); }
    // Forgets everything drawn.
    void reset();

    std::size_t cachedOperations() const { return plan.cachedOperations(); }
    std::size_t drawnOperations() const { return plan.drawnOperations(); }

private:
    FramePlan plan{true};  // GDI+ draws the pixels inside a clip rectangle as without it
    MemoryBitmap target;
    MemoryBitmap image;
    GdiplusTexts texts;
};

}  // namespace tarrabel
