/*
 * Turns each frame into the smallest set of drawing steps that FramePlan allows and carries them
 * out on two bitmaps. The image is brought up to date first, because the changed regions of the
 * back buffer are then copied from it, and the remaining operations are drawn on top last. The
 * plan describes what both bitmaps hold, so a new buffer size discards plan and image together.
 */
#include "Editor/Win32/GdiplusFrameCache.h"

#include <cstdint>

namespace tarrabel {

bool MemoryBitmap::make(int width, int height, HDC like) {
    release();
    if (width <= 0 || height <= 0) return false;
    dc = CreateCompatibleDC(like);
    if (dc == nullptr) return false;
    if (like != nullptr) {
        // Made from `like`, not from `dc`: a new memory context holds a monochrome bitmap, and a
        // bitmap compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(like, width, height);
    } else {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (bitmap == nullptr) {
        release();
        return false;
    }
    previous = SelectObject(dc, bitmap);
    size = {width, height};
    return true;
}

void MemoryBitmap::release() {
    // GDI does not delete a bitmap that is still selected, so the original object goes back in
    // before the two deletions. Null checks let this run on a half-made or empty object.
    if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    dc = nullptr;
    bitmap = nullptr;
    previous = nullptr;
    size = {0, 0};
}

std::vector<std::uint32_t> MemoryBitmap::pixels() const {
    std::vector<std::uint32_t> read(static_cast<std::size_t>(size.cx) *
                                    static_cast<std::size_t>(size.cy));
    if (read.empty()) return read;
    // Finishes GDI calls still batched on this thread, so that the read sees their results.
    GdiFlush();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The bitmap may not be selected into a device context while it is read.
    SelectObject(dc, previous);
    const int lines =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.cy), read.data(), &info, DIB_RGB_COLORS);
    SelectObject(dc, bitmap);
    if (lines != size.cy) return {};
    // The top byte of a 32-bit BI_RGB pixel is undefined, so it is cleared to make values
    // comparable.
    for (std::uint32_t& pixel : read) pixel &= 0xFFFFFFu;
    return read;
}

void GdiplusFrameCache::reset() {
    plan.reset();
    image.release();
}

const std::vector<PixelBox>& GdiplusFrameCache::play(const Frame& frame, int width, int height,
                                                     HDC like) {
    if (!target.ready() || width != target.width() || height != target.height()) {
        // A new bitmap has undefined contents; with the plan forgotten, nothing is taken as
        // already drawn.
        reset();
        if (!target.make(width, height, like)) {
            static const std::vector<PixelBox> none;
            return none;
        }
    }
    const FramePlan::Step& step = plan.plan(frame, width, height);
    const PixelBox whole{0, 0, width, height};
    if (step.redrawImage) {
        const bool haveImage =
            (image.width() == width && image.height() == height) || image.make(width, height, like);
        if (haveImage) {
            clearPixels(image.get(), frame, whole);
            playOperations(image.get(), frame, step.imageOps, texts);
        } else {
            image.release();
            // The plan must learn that there is no image, or later frames would count on it.
            plan.imageFailed();
        }
    } else if (step.updateImage) {
        clearPixels(image.get(), frame, step.imageRegion);
        // The region clips the drawing, as these operations may reach beyond the pixels just
        // cleared.
        playOperations(image.get(), frame, step.imageOps, texts, &step.imageRegion);
    } else if (!step.fromImage) {
        image.release();
    }
    for (const PixelBox& region : step.regions) {
        if (step.fromImage) {
            BitBlt(target.get(), region.left, region.top, region.right - region.left,
                   region.bottom - region.top, image.get(), region.left, region.top, SRCCOPY);
        } else {
            clearPixels(target.get(), frame, region);
        }
    }
    playOperations(target.get(), frame, step.drawn, texts);
    GdiFlush();
    return step.regions;
}

}  // namespace tarrabel
