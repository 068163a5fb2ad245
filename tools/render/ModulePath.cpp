#include "ModulePath.h"

#include <system_error>

namespace tarrabel {

std::vector<std::filesystem::path> moduleCandidates(const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> candidates;
    if (executable.empty()) return candidates;
    // out/bin beside out/linux; an installed bin beside lib/vst3 (/usr/bin, /usr/lib/vst3).
    for (const char* layout : {"linux", "lib/vst3"}) {
        candidates.push_back(
            (executable.parent_path() / ".." / layout / "Tarrabel.vst3").lexically_normal());
    }
    return candidates;
}

std::filesystem::path defaultModulePath(const std::filesystem::path& executable) {
    for (const std::filesystem::path& candidate : moduleCandidates(executable)) {
        std::error_code failure;
        if (std::filesystem::exists(candidate, failure)) return candidate;
    }
    return {};
}

std::filesystem::path executablePath() {
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path{} : self;
}

}  // namespace tarrabel
