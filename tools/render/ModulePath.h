// Where tarrabel-render finds the plug-in bundle when --module is not given: beside the
// tool as it is staged (bin/ beside linux/Tarrabel.vst3) or installed (bin/ beside
// lib/vst3/Tarrabel.vst3). Nothing else: a build tree's bundle is never a fallback.
// The tool's main thread.
#pragma once

#include <filesystem>
#include <vector>

namespace tarrabel {

// The places looked at for the tool at `executable`, in order.
std::vector<std::filesystem::path> moduleCandidates(const std::filesystem::path& executable);

// The first candidate that exists; empty when there is none.
std::filesystem::path defaultModulePath(const std::filesystem::path& executable);

// The running program's path (empty if the system cannot tell).
std::filesystem::path executablePath();

}  // namespace tarrabel
