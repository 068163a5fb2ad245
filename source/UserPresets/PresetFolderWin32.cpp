// The user preset folder on Windows: below the roaming application-data folder.
#include "UserPresets/WindowsApi.h"
// After windows.h, which it needs.
#include <shlobj.h>

#include "UserPresets/PresetFolder.h"

namespace tarrabel {

bool userPresetFolder(std::filesystem::path& folder, std::string& error) {
    error.clear();
    wchar_t base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, base))) {
        error = "Cannot locate your Windows user folder.";
        return false;
    }
    folder = presetFolderBelow(base);
    return true;
}

}  // namespace tarrabel
