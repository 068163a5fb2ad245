#include "ModulePath.h"

#include <system_error>

namespace tarrabel {

std::filesystem::path defaultModulePath(const std::filesystem::path& executable,
                                        const std::filesystem::path& builtBundle) {
    if (!executable.empty()) {
        const std::filesystem::path staged =
            executable.parent_path() / ".." / "linux" / "Tarrabel.vst3";
        std::error_code failure;
        if (std::filesystem::exists(staged, failure)) {
            return staged.lexically_normal();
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
