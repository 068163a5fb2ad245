#include "ModulePath.h"

#include <system_error>

namespace tarrabel {

std::filesystem::path defaultModulePath(const std::filesystem::path& executable,
                                        const std::filesystem::path& builtBundle) {
    if (!executable.empty()) {
        // out/bin beside out/linux; an installed bin beside lib/vst3 (/usr/bin, /usr/lib/vst3).
        for (const char* layout : {"linux", "lib/vst3"}) {
            const std::filesystem::path beside =
                executable.parent_path() / ".." / layout / "Tarrabel.vst3";
            std::error_code failure;
            if (std::filesystem::exists(beside, failure)) {
                return beside.lexically_normal();
            }
        }
    }
    return builtBundle;
}

std::filesystem::path executablePath() {
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path{} : self;
}

}  // namespace tarrabel
