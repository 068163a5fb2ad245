// Where a user's own presets live: on Windows the roaming application-data folder, then
// "Hollowfen", "Tarrabel", "Presets"; elsewhere $XDG_DATA_HOME (default ~/.local/share),
// then the same three components. The editor's browser and the command-line tools agree
// on it. User-interface thread (or a tool's main thread).
#pragma once

#include <filesystem>
#include <string>

namespace tarrabel {

// The folder's path, not created; false with a message when the user's base folder cannot
// be found.
bool userPresetFolder(std::filesystem::path& folder, std::string& error);

// The same, created with every missing parent; false with a message when it cannot be.
bool createUserPresetFolder(std::filesystem::path& folder, std::string& error);

// `base` followed by the three components.
std::filesystem::path presetFolderBelow(const std::filesystem::path& base);

#ifndef _WIN32
// The rule away from Windows, given the two environment values (null when unset):
// XDG_DATA_HOME when it is an absolute path, else HOME (absolute) + ".local/share".
bool presetFolderFromEnvironment(const char* xdgDataHome, const char* home,
                                 std::filesystem::path& folder, std::string& error);
#endif

}  // namespace tarrabel
