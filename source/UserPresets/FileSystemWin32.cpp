// Win32 file operations for preset saving and listing.
#include <limits>
#include <utility>

#include "UserPresets/FileOperations.h"
#include "UserPresets/WindowsApi.h"

namespace tarrabel {
namespace {

HANDLE win32Handle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32FileOperations final : public FileOperations {
public:
    CreateResult createExclusive(const std::filesystem::path& path, FileHandle& handle) override {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? CreateResult::exists
                                                                             : CreateResult::failed;
        }
        handle = reinterpret_cast<FileHandle>(file);
        return CreateResult::created;
    }

    bool writeAll(FileHandle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t& written) override {
        written = 0;
        if (size > std::numeric_limits<DWORD>::max()) {
            return false;
        }
        DWORD count = 0;
        const BOOL ok =
            WriteFile(win32Handle(handle), data, static_cast<DWORD>(size), &count, nullptr);
        written = count;
        return ok != FALSE;
    }

    bool flush(FileHandle handle) override {
        return FlushFileBuffers(win32Handle(handle)) != FALSE;
    }

    bool close(FileHandle handle) override { return CloseHandle(win32Handle(handle)) != FALSE; }

    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return MoveFileExW(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }

    bool remove(const std::filesystem::path& path) override {
        return DeleteFileW(path.c_str()) != FALSE;
    }

    std::uint32_t processId() override { return GetCurrentProcessId(); }
};

}  // namespace

FileOperations& platformFileOperations() {
    static Win32FileOperations operations;
    return operations;
}

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                           std::vector<std::uint8_t>& bytes) {
    // Backup semantics let a folder open too, so that it can be told apart; sharing
    // everything keeps an editor that holds the file open from blocking the read.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ReadResult::cannotOpen;
    }
    const auto result = [&]() {
        if (GetFileType(file) != FILE_TYPE_DISK) {
            return ReadResult::notRegular;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(file, &info) == FALSE) {
            return ReadResult::tooLarge;
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return ReadResult::folder;
        }
        const std::uint64_t size =
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (size > maxBytes) {
            return ReadResult::tooLarge;
        }
        std::vector<std::uint8_t> content(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < content.size()) {
            DWORD count = 0;
            if (ReadFile(file, content.data() + done, static_cast<DWORD>(content.size() - done),
                         &count, nullptr) == FALSE ||
                count == 0) {
                return ReadResult::shortRead;
            }
            done += count;
        }
        bytes = std::move(content);
        return ReadResult::read;
    }();
    CloseHandle(file);
    return result;
}

bool utf8FromPath(const std::filesystem::path& path, std::string& utf8) {
    const std::wstring& wide = path.native();
    utf8.clear();
    if (wide.empty()) {
        return true;
    }
    if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const int wideLength = static_cast<int>(wide.size());
    // WC_ERR_INVALID_CHARS: an unpaired surrogate fails instead of becoming U+FFFD.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return false;
    }
    std::string converted(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength,
                            converted.data(), length, nullptr, nullptr) != length) {
        return false;
    }
    utf8 = std::move(converted);
    return true;
}

}  // namespace tarrabel
