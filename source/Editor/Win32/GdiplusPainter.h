// The GDI+ back end of the editor: plays a Frame onto a device context through the GDI+ flat
// API, at the device resolution (the frame's scale goes into the world transform), creating
// and releasing every GDI+ object for the element that uses it. Called from the window's
// WM_PAINT on the user-interface thread, while the editor's GDI+ session is running.
#pragma once

#include <windows.h>

#include "Editor/Frame.h"

namespace tarrabel {

// Draws the whole frame. A failed GDI+ call skips its element and drawing goes on.
void playFrame(HDC dc, const Frame& frame);

}  // namespace tarrabel
