/*
 * Builds an ordered list of places for the plug-in bundle, from the tool's own path and the system
 * folders, and picks the first that exists. Failed lookups end in empty results instead of
 * exceptions from the filesystem calls.
 */
#include "render/ModulePath.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarrabel {

std::vector<std::filesystem::path> systemModuleFolders() {
#ifdef _WIN32
    const wchar_t* common = _wgetenv(L"CommonProgramFiles");
    // An empty variable counts as unset; otherwise the path would become a relative "VST3", looked
    // up in the working directory.
    if (common == nullptr || *common == L'\0') return {};
    return {std::filesystem::path(common) / "VST3"};
#else
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return {std::filesystem::path(home) / ".vst3"};
#endif
}

std::vector<std::filesystem::path> moduleCandidates(
    const std::filesystem::path& executable, const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> candidates;
    if (!executable.empty()) {
        const std::filesystem::path here = executable.parent_path();
        candidates.push_back(here / "Tarrabel.vst3");
#ifndef _WIN32
        // out/bin beside out/linux; an installed bin beside lib/vst3 (/usr/bin, /usr/lib/vst3).
        for (const char* layout : {"linux", "lib/vst3"}) {
            // For /usr/bin/tarrabel-render the second layout gives /usr/bin/../lib/vst3, shortened
            // to /usr/lib/vst3/Tarrabel.vst3. This works on the text alone, without following
            // links.
            candidates.push_back((here / ".." / layout / "Tarrabel.vst3").lexically_normal());
        }
#endif
    }
    for (const std::filesystem::path& folder : folders) {
        candidates.push_back(folder / "Tarrabel.vst3");
    }
    return candidates;
}

std::filesystem::path defaultModulePath(const std::filesystem::path& executable,
                                        const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& candidate : moduleCandidates(executable, folders)) {
        std::error_code failure;
        // With the error code, a place that cannot be examined is passed over and the search
        // continues.
        if (std::filesystem::exists(candidate, failure)) return candidate;
    }
    return {};
}

std::filesystem::path executablePath() {
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    // A path that does not fit is cut and the buffer's size returned, so that length means failure
    // too.
    if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return {};
    return std::filesystem::path(std::wstring(buffer, length));
#else
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path{} : self;
#endif
}

}  // namespace tarrabel
