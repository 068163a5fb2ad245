#include "UserPresets/PresetFiles.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "UserPresets/FileOperations.h"

namespace tarrabel {
namespace {

constexpr int maxTemporaryAttempts = 64;

constexpr const char* cannotOpenFile = "Cannot open this preset file.";
constexpr const char* fileIsFolder = "This is a folder, not a preset file.";
constexpr const char* fileNotRegular = "This is a device or a pipe, not a preset file.";
constexpr const char* fileTooLarge = "The preset file is too large or unreadable.";
constexpr const char* cannotReadComplete = "Cannot read the complete preset file.";
constexpr const char* cannotReadFile = "Cannot read this preset file.";
constexpr const char* chooseFilename = "Choose a preset filename.";
constexpr const char* noTemporaryName = "Cannot create a temporary preset file.";
constexpr const char* folderNotWritable = "Cannot save in this folder. Choose a writable location.";
constexpr const char* cannotFinish = "Cannot finish saving. The previous preset was preserved.";
constexpr const char* cannotSave = "Cannot save this preset file.";
constexpr const char* cannotOpenFolder = "Cannot open the user preset folder.";
constexpr const char* folderBrokeOff = "Cannot read the complete user preset folder.";
constexpr const char* cannotReadFolder = "Cannot read the user preset folder.";

// Shared by every save in the process (all plug-in instances), so that concurrent
// saves, even to one target, never build the same temporary name. Wraps at 2^32.
std::atomic<std::uint32_t>& temporarySerial() noexcept {
    static std::atomic<std::uint32_t> serial{0};
    return serial;
}

template <typename Char>
Char foldAscii(Char c) noexcept {
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

// Display order: ASCII letters folded to lower case, then unsigned bytes; a prefix first.
bool listedBefore(const PresetFile& a, const PresetFile& b) noexcept {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(foldAscii(x)) <
                                                   static_cast<unsigned char>(foldAscii(y));
                                        });
}

}  // namespace

bool presetExtension(const std::filesystem::path& path) {
    // path::extension() already ignores a leading dot and has none for "." and "..".
    // The native characters are compared directly: an extension equal to this ASCII
    // text in UTF-8 is exactly one made of these characters, and a name without a
    // UTF-8 form can never match.
    static constexpr char wanted[] = ".tarrabel";
    const auto extension = path.extension().native();
    if (extension.size() != sizeof wanted - 1) {
        return false;
    }
    for (std::size_t i = 0; i < extension.size(); ++i) {
        if (foldAscii(extension[i]) != static_cast<std::filesystem::path::value_type>(wanted[i])) {
            return false;
        }
    }
    return true;
}

bool readPresetFile(const std::filesystem::path& path, UserPreset& preset, std::string& error) {
    error.clear();
    try {
        std::vector<std::uint8_t> bytes;
        switch (readRegularFile(path, maxPresetBytes, bytes)) {
            case ReadResult::read:
                return decodePreset(bytes, preset, error);
            case ReadResult::cannotOpen:
                error = cannotOpenFile;
                break;
            case ReadResult::folder:
                error = fileIsFolder;
                break;
            case ReadResult::notRegular:
                error = fileNotRegular;
                break;
            case ReadResult::tooLarge:
                error = fileTooLarge;
                break;
            case ReadResult::shortRead:
                error = cannotReadComplete;
                break;
        }
        return false;
    } catch (...) {
        error = cannotReadFile;
        return false;
    }
}

bool writePresetFile(const std::filesystem::path& path, const UserPreset& preset,
                     std::string& error) {
    return writePresetFile(path, preset, error, platformFileOperations());
}

bool writePresetFile(const std::filesystem::path& path, const UserPreset& preset,
                     std::string& error, FileOperations& operations) {
    std::vector<std::uint8_t> bytes;
    try {
        if (!encodePreset(preset, bytes, error)) {
            return false;
        }
    } catch (...) {
        error = cannotSave;
        return false;
    }

    std::filesystem::path temporary;
    FileHandle handle = 0;
    bool created = false;  // the temporary file of this attempt exists
    bool open = false;     // and its handle is still open
    try {
        if (!path.has_filename()) {
            error = chooseFilename;
            return false;
        }
        const std::uint32_t processId = operations.processId();
        for (int attempt = 0; !created; ++attempt) {
            if (attempt == maxTemporaryAttempts) {
                error = noTemporaryName;
                return false;
            }
            temporary = temporaryPresetPath(path, processId, temporarySerial().fetch_add(1));
            switch (operations.createExclusive(temporary, handle)) {
                case CreateResult::created:
                    created = open = true;
                    break;
                case CreateResult::exists:  // a leftover or another process's save: next name
                    break;
                case CreateResult::failed:
                    error = folderNotWritable;
                    return false;
            }
        }

        std::size_t written = 0;
        const bool wroteAll = operations.writeAll(handle, bytes.data(), bytes.size(), written) &&
                              written == bytes.size();
        if (!wroteAll) {
            open = false;
            operations.close(handle);
            operations.remove(temporary);
            error = cannotFinish;
            return false;
        }
        const bool flushed = operations.flush(handle);
        open = false;
        const bool closed = operations.close(handle);
        if (!flushed || !closed || !operations.replace(temporary, path)) {
            operations.remove(temporary);
            error = cannotFinish;
            return false;
        }
        return true;
    } catch (...) {
        // Only this attempt's own temporary file is removed; the target never is. The
        // handle goes first: Windows will not delete a file that is still open.
        try {
            if (open) {
                operations.close(handle);
            }
            if (created) {
                operations.remove(temporary);
            }
        } catch (...) {
        }
        error = cannotSave;
        return false;
    }
}

std::vector<PresetFile> listPresetFiles(const std::filesystem::path& folder, std::string& error) {
    error.clear();
    std::vector<PresetFile> files;
    try {
        std::error_code code;
        std::filesystem::directory_iterator entry(folder, code);
        if (code) {
            error = cannotOpenFolder;
            return files;
        }
        for (const std::filesystem::directory_iterator end{}; entry != end;) {
            std::error_code typeCode;
            const bool regular = entry->is_regular_file(typeCode);  // follows symbolic links
            // Only what could be a preset's name is listed, by the same rule everywhere:
            // a file whose name has no UTF-8 form (unpaired surrogates on Windows, invalid
            // bytes elsewhere), a control character (a tab) or nothing but spaces could
            // never be loaded as a preset nor saved by that name.
            if (regular && !typeCode && presetExtension(entry->path())) {
                PresetFile file{entry->path(), {}};
                if (utf8FromPath(file.path.stem(), file.name) && validPresetName(file.name)) {
                    files.push_back(std::move(file));
                }
            }
            entry.increment(code);
            if (code) {
                error = folderBrokeOff;
                break;
            }
        }
    } catch (...) {
        error = cannotReadFolder;
    }
    // Partial listings are sorted too, so the menu order never depends on how it ended.
    std::sort(files.begin(), files.end(), listedBefore);
    return files;
}

std::filesystem::path temporaryPresetPath(const std::filesystem::path& target,
                                          std::uint32_t processId, std::uint32_t serial) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(processId) + "-" + std::to_string(serial);
    return temporary;
}

std::uint32_t nextTemporarySerial() noexcept { return temporarySerial().load(); }

}  // namespace tarrabel
