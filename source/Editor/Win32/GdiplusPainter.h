// The GDI+ back end of the editor: plays a Frame onto a device context through the GDI+ flat
// API, at the device resolution (the frame's scale goes into the world transform). playFrame
// creates and releases every GDI+ object for the element that uses it; playOperations, for
// the frame cache, draws chosen operations with the text objects it is given.
// Called from the window's WM_PAINT on the user-interface thread, while the editor's GDI+
// session is running.
#pragma once

#include <windows.h>
// gdiplus.h needs the Windows headers first.
#include <gdiplus.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "Editor/Frame.h"
#include "Editor/FramePlan.h"

namespace tarrabel {

// The font family, fonts and string formats of text boxes, made on first use and kept: the
// same objects as playFrame makes for each text, so the same glyphs.
class GdiplusTexts {
public:
    GdiplusTexts();
    ~GdiplusTexts();
    GdiplusTexts(const GdiplusTexts&) = delete;
    GdiplusTexts& operator=(const GdiplusTexts&) = delete;

    Gdiplus::GpFont* font(float size, bool bold);  // null when GDI+ has none
    Gdiplus::GpStringFormat* format(bool centered);

private:
    struct Objects;
    std::unique_ptr<Objects> objects;
};

// Draws the whole frame. A failed GDI+ call skips its element and drawing goes on.
void playFrame(HDC dc, const Frame& frame);

// The parts of playFrame, for the frame cache: the clear within `box` (device pixels) alone,
// and the operations at `indices` (ascending) in order, each as playFrame draws it but with
// the text objects of `texts`, within `clip` (device pixels) only when given.
void clearPixels(HDC dc, const Frame& frame, const PixelBox& box);
void playOperations(HDC dc, const Frame& frame, const std::vector<std::size_t>& indices,
                    GdiplusTexts& texts, const PixelBox* clip = nullptr);

}  // namespace tarrabel
