#include "Editor/Win32/GdiplusFrameCache.h"

#include <cstdint>

namespace tarrabel {

bool DibSection::make(int width, int height) {
    release();
    if (width <= 0 || height <= 0) return false;
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        release();
        return false;
    }
    previous = SelectObject(dc, bitmap);
    size = {width, height};
    return true;
}

void DibSection::release() {
    if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    dc = nullptr;
    bitmap = nullptr;
    previous = nullptr;
    bits = nullptr;
    size = {0, 0};
}

std::uint32_t DibSection::pixel(int x, int y) const {
    const auto* row = static_cast<const std::uint32_t*>(bits) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(size.cx);
    return row[x] & 0xFFFFFFu;
}

void GdiplusFrameCache::reset() {
    plan.reset();
    image.release();
}

const std::vector<PixelBox>& GdiplusFrameCache::play(const Frame& frame, int width, int height) {
    if (!target.ready() || width != target.width() || height != target.height()) {
        reset();
        if (!target.make(width, height)) {
            static const std::vector<PixelBox> none;
            return none;
        }
    }
    const FramePlan::Step& step = plan.plan(frame, width, height);
    const PixelBox whole{0, 0, width, height};
    if (step.redrawImage) {
        const bool haveImage =
            (image.width() == width && image.height() == height) || image.make(width, height);
        if (haveImage) {
            clearPixels(image.get(), frame, whole);
            playOperations(image.get(), frame, step.imageOps, texts);
        } else {
            image.release();
            plan.imageFailed();
        }
    } else if (step.updateImage) {
        clearPixels(image.get(), frame, step.imageRegion);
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
