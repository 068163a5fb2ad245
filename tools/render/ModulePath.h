// Where tarrabel-render finds the plug-in bundle when --module is not given: the
// staged layout (bin/ beside linux/Tarrabel.vst3), the installed one (bin/ beside
// lib/vst3/Tarrabel.vst3), else the build tree's bundle whose path was compiled in.
// The tool's main thread.
#pragma once

#include <filesystem>

namespace tarrabel {

// `executable` is the tool's own path; `builtBundle` the build tree's bundle.
std::filesystem::path defaultModulePath(const std::filesystem::path& executable,
                                        const std::filesystem::path& builtBundle);

// The running program's path (empty if the system cannot tell).
std::filesystem::path executablePath();

}  // namespace tarrabel
