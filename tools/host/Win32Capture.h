// Screenshots on Windows for the host's view sides (VST 3 and CLAP): a window's client area
// copied with BitBlt from its device context (PrintWindow gives black under Wine), and a
// capture saved through GDI+'s PNG encoder. Host side, the window's thread.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "HostView.h"

namespace tarrabel {

// `width` x `height` pixels of `window`'s client area into `shot`; false when it cannot.
bool copyClientArea(HWND window, int width, int height, Screenshot& shot);
// `shot` as a PNG file; false with a message when GDI+ cannot write it.
bool writePng(const std::filesystem::path& png, const Screenshot& shot, std::string& error);

}  // namespace tarrabel
