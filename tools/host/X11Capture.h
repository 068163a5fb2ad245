// Screenshots on Linux for the host's view sides (VST 3 and CLAP): a part of the screen read
// back from the X server, and a capture saved as PNG through cairo. Host side, the window's
// thread.
#pragma once

#include <xcb/xcb.h>

#include <filesystem>
#include <string>

#include "HostView.h"

namespace tarrabel {

// The screen's `width` x `height` pixels from (`left`, `top`), cut to the screen, into
// `shot`; false with a message when nothing of it is on the screen or it cannot be read.
bool copyScreenArea(xcb_connection_t* x, int left, int top, int width, int height, Screenshot& shot,
                    std::string& error);
// `shot` as a PNG file (its folder made when missing); false with a message when cairo
// cannot write it.
bool writePng(const std::filesystem::path& png, const Screenshot& shot, std::string& error);

}  // namespace tarrabel
