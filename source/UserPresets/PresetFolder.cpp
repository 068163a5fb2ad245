#include "UserPresets/PresetFolder.h"

#include <system_error>

namespace tarrabel {
namespace {

constexpr const char* cannotCreateFolder = "Cannot create your user preset folder.";

}  // namespace

std::filesystem::path presetFolderBelow(const std::filesystem::path& base) {
    return base / "Hollowfen" / "Tarrabel" / "Presets";
}

bool createUserPresetFolder(std::filesystem::path& folder, std::string& error) {
    std::filesystem::path found;
    if (!userPresetFolder(found, error)) {
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(found, failure);
    if (failure || !std::filesystem::is_directory(found, failure)) {
        error = cannotCreateFolder;
        return false;
    }
    folder = found;
    return true;
}

}  // namespace tarrabel
