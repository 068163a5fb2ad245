// The few system calls tarrabel-render makes besides its temporary files
// (TemporaryFilePosix.cpp, TemporaryFileWin32.cpp): standard descriptors, terminals,
// write permission and name limits. One implementation per platform. The tool's main
// thread.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tarrabel {

// A standard descriptor (0 to 2) closed by the caller would be handed to the first file
// the tool opens, and what is meant for the terminal would land in a WAV file. Each is
// held by the null device instead, read-only so that writing to it fails as writing to
// a closed one does. True when standard output was closed.
bool holdClosedStandardDescriptors();

// Standard output carries bytes unchanged (Windows would turn "\n" into "\r\n").
void makeStandardOutputBinary();

bool standardOutputIsTerminal();

// Whether this user may write the existing file at `path`.
bool userMayWrite(const std::filesystem::path& path);

// The longest name a file in `folder` may have, in bytes of its UTF-8 name.
std::size_t nameLimit(const std::filesystem::path& folder);

}  // namespace tarrabel
