// The Linux back end of the editor's frames: plays a Frame's drawing operations on a cairo
// context (shapes anti-aliased, pens and dashes as the GDI+ back end draws them, arcs in
// the GDI+ angle convention) with Pango for the text boxes ("Segoe UI", else the generic
// sans-serif through fontconfig). The same code draws the editor, its pop-up menus and its
// message windows, on screen and into images for tests. User-interface thread.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Editor/Frame.h"

namespace tarrabel {

// Clears the target to `frame.clear`, scales by the frame's axes and draws every operation
// in order. The context's state is restored afterwards.
void playFrame(cairo_t* cr, const Frame& frame);

// The parts of playFrame, for a player that draws some operations elsewhere (FrameCache):
// the clear alone, and the operations at `indices` (ascending) in order, each as playFrame
// draws it. The context's state is restored afterwards.
void clearFrame(cairo_t* cr, const Frame& frame);
void playOperations(cairo_t* cr, const Frame& frame, const std::vector<std::size_t>& indices);

// The width of `utf8` in one line at `size` pixels, in the context's user units: what a
// text box needs so that nothing is cut.
float measureText(cairo_t* cr, const std::string& utf8, float size, bool bold);

}  // namespace tarrabel
