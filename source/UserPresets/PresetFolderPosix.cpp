// The user preset folder away from Windows: from the environment.
#include <cstdlib>

#include "UserPresets/PresetFolder.h"

namespace tarrabel {
namespace {

bool absolute(const char* value) {
    return value != nullptr && std::filesystem::path(value).is_absolute();
}

}  // namespace

bool presetFolderFromEnvironment(const char* xdgDataHome, const char* home,
                                 std::filesystem::path& folder, std::string& error) {
    error.clear();
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (absolute(xdgDataHome)) {
        folder = presetFolderBelow(xdgDataHome);
        return true;
    }
    if (!absolute(home)) {
        error = "Cannot locate your home folder.";
        return false;
    }
    folder = presetFolderBelow(std::filesystem::path(home) / ".local" / "share");
    return true;
}

bool userPresetFolder(std::filesystem::path& folder, std::string& error) {
    return presetFolderFromEnvironment(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), folder,
                                       error);
}

}  // namespace tarrabel
