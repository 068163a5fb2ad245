#include "UserPresets/PresetFolder.h"

#include <system_error>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace tarrabel {
namespace {

std::filesystem::path presetsBelow(const std::filesystem::path& base) {
    return base / "Hollowfen" / "Tarrabel" / "Presets";
}

}  // namespace

bool userPresetFolder(std::filesystem::path& folder, std::string& error) {
    error.clear();
#ifdef _WIN32
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, appData))) {
        error = "Cannot locate your Windows user folder.";
        return false;
    }
    folder = presetsBelow(appData);
#else
    // A relative XDG_DATA_HOME is to be ignored, like an unset one.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = presetsBelow(dataHome);
    } else if (home != nullptr && home[0] == '/') {
        folder = presetsBelow(std::filesystem::path(home) / ".local" / "share");
    } else {
        error = "Cannot locate your home folder.";
        return false;
    }
#endif
    return true;
}

bool createUserPresetFolder(std::filesystem::path& folder, std::string& error) {
    std::filesystem::path found;
    if (!userPresetFolder(found, error)) return false;
    std::error_code code;
    std::filesystem::create_directories(found, code);
    if (code || !std::filesystem::is_directory(found, code)) {
        error = "Cannot create your user preset folder.";
        return false;
    }
    folder = std::move(found);
    return true;
}

}  // namespace tarrabel
