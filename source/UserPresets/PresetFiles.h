// User preset files: recognising the ".tarrabel" extension, reading one file with its
// size checks, saving atomically through a temporary file, and listing a folder in
// display order. Called by the editor's preset browser on the UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "UserPresets/PresetCodec.h"

namespace tarrabel {

class FileOperations;

struct PresetFile {
    std::filesystem::path path;  // as found in the folder
    std::string name;            // UTF-8; the file name without its last extension
};

bool presetExtension(const std::filesystem::path& path);

// On failure `preset` is untouched and `error` says why.
bool readPresetFile(const std::filesystem::path& path, UserPreset& preset, std::string& error);

// Replaces whatever is at `path` with the encoded preset, or leaves it untouched.
bool writePresetFile(const std::filesystem::path& path, const UserPreset& preset,
                     std::string& error);
// The same through the given operations (tests pass ones that fail on purpose).
bool writePresetFile(const std::filesystem::path& path, const UserPreset& preset,
                     std::string& error, FileOperations& operations);

// The preset files directly inside `folder` whose names are preset names
// (validPresetName), sorted by name; may return entries and an error together when the
// folder could be read only in part.
std::vector<PresetFile> listPresetFiles(const std::filesystem::path& folder, std::string& error);

// The name a save writes to before renaming: `target` + ".tmp-<processId>-<serial>".
std::filesystem::path temporaryPresetPath(const std::filesystem::path& target,
                                          std::uint32_t processId, std::uint32_t serial);

// The serial the next temporary name will take (process-wide, shared by all saves).
std::uint32_t nextTemporarySerial() noexcept;

}  // namespace tarrabel
