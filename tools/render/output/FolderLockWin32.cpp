/*
 * Creates a hidden file in the folder, shared with nobody, and keeps its handle as the lock.
 * Closing the handle in the destructor also deletes the file, and a moved-from object holds -1 and
 * closes nothing.
 */
#include <windows.h>

#include "output/FolderLock.h"

namespace tarrabel {
namespace {

// The file whose open handle is the lock; it exists only while a run holds it.
constexpr const wchar_t* lockName = L".tarrabel-render-lock";

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept : handle(other.handle) { other.handle = -1; }

FolderLock::~FolderLock() {
    if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle)));
}

bool FolderLock::take(const std::filesystem::path& folder, std::string& error) {
    const std::wstring name = (folder / lockName).native();
    // Share mode 0 makes a second open fail while this handle lives. OPEN_ALWAYS accepts a file
    // that already exists, so its mere presence does not count as a lock.
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error =
            code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED
                ? "another tarrabel-render is writing into " + folder.string() +
                      "; wait until it has finished, or write elsewhere"
                : "cannot lock the folder " + folder.string() + ": error " + std::to_string(code);
        return false;
    }
    handle = static_cast<long long>(reinterpret_cast<INT_PTR>(file));
    return true;
}

}  // namespace tarrabel
