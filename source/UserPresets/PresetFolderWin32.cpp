// The user preset folder on Windows: below the roaming application-data folder.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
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
