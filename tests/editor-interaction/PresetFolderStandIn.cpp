// Link-time stand-ins for the user's own preset folder. These tests always give the
// editor a folder of their own, so the user's folder is never looked up.
#include "UserPresets/PresetFolder.h"

namespace tarrabel {

bool userPresetFolder(std::filesystem::path&, std::string& error) {
    error = "The tests use a folder of their own.";
    return false;
}

bool createUserPresetFolder(std::filesystem::path& folder, std::string& error) {
    return userPresetFolder(folder, error);
}

}  // namespace tarrabel
