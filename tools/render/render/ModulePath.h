// Where tarrabel-render finds the plug-in bundle when --module is not given: beside the
// tool (as the archives hold it), on Linux where the tool is staged (bin/ beside linux/)
// or installed (bin/ beside lib/vst3/), then the system's VST 3 folders. Nothing else: a
// build tree's bundle is never a fallback. The tool's main thread.
#pragma once

#include <filesystem>
#include <vector>

namespace tarrabel {

// The VST 3 folders an installed bundle may be in: ~/.vst3 on Linux,
// %CommonProgramFiles%\VST3 on Windows (those that the environment names).
std::vector<std::filesystem::path> systemModuleFolders();

// The places looked at, in order, for the tool at `executable`.
std::vector<std::filesystem::path> moduleCandidates(
    const std::filesystem::path& executable, const std::vector<std::filesystem::path>& folders);

// The first candidate that exists; empty when there is none.
std::filesystem::path defaultModulePath(const std::filesystem::path& executable,
                                        const std::vector<std::filesystem::path>& folders);

// The running program's path (empty if the system cannot tell).
std::filesystem::path executablePath();

}  // namespace tarrabel
