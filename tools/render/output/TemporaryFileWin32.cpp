// On Windows the temporary file is opened without sharing and renamed through its own
// handle, so nothing else can open, swap or rename it while it is written, and the
// rename moves exactly the file written. A killed run may leave it behind under its
// temporary name.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/TemporaryFile.h"

namespace tarrabel {
namespace {

constexpr int maxAttempts = 64;

// The descriptor still owns this handle: it is closed through _close, not CloseHandle.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::string systemError(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil the sentence they are
    // put into.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

// Renames the open file to `target`, replacing what is there only when asked.
bool renameHandle(HANDLE file, const std::filesystem::path& target, bool replace) {
    const std::wstring name = std::filesystem::absolute(target).native();
    // The structure already counts one character of the name, so the zeroed buffer keeps a
    // terminator after it. FileNameLength is in bytes without that terminator: 8 characters give
    // 16.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.c_str(), name.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::create(const std::filesystem::path& target, std::string& error,
                           const Options& wanted) {
    // A file left from an earlier create is removed first. `named` changes nothing here, since the
    // file has a name in either case.
    discard();
    options = wanted;
    return createNamed(target, error);
}

bool TemporaryFile::createNamed(const std::filesystem::path& target, std::string& error) {
    // Only a taken name leads to another try; other errors end the loop at once.
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        // The DELETE access requested below is what lets renameHandle and discard work through the
        // open handle.
        const std::filesystem::path candidate =
            temporaryName(target, options.random ? options.random() : randomNumber());
        // CREATE_NEW never opens what exists; no sharing keeps everyone else out.
        const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
            error = systemError(code);
            return false;
        }
        // On success the descriptor takes over the handle. Binary mode keeps the C runtime from
        // translating line ends in the samples.
        const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        if (opened < 0) {
            // The handle is still ours here, and it must be closed before the delete, because the
            // file was opened without sharing.
            CloseHandle(file);
            DeleteFileW(candidate.c_str());
            error = "cannot use the file it made";
            return false;
        }
        fd = opened;
        name = candidate;
        return true;
    }
    error = "no free temporary name beside it";
    return false;
}

void TemporaryFile::closeDescriptor() noexcept {
    if (fd >= 0) {
        _close(fd);
        fd = -1;
    }
}

// Needs a file from a successful create. Failures go through `fail`, which also removes the
// temporary file.
bool TemporaryFile::moveTo(const std::filesystem::path& target, std::string& error) {
    const auto fail = [&](std::string reason) {
        error = std::move(reason);
        discard();
        return false;
    };
    const HANDLE file = handleOf(fd);
    // The contents are flushed before the file takes the target's name.
    if (FlushFileBuffers(file) == 0) return fail(systemError(GetLastError()));
    std::error_code failure;
    const auto status = std::filesystem::symlink_status(target, failure);
    // symlink_status does not follow links, so a link counts as something other than a regular
    // file. If the status cannot be read, `exists` is false and the rename below will not replace
    // anything.
    const bool exists = !failure && std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        return fail("it is no longer a regular file, so it was left alone");
    }
    if (options.beforeRename) options.beforeRename(name);
    if (!renameHandle(file, target, exists)) {
        // Read before `fail` runs, as the system calls in discard may change the last error.
        const DWORD code = GetLastError();
        return fail(code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                        ? "something appeared at its name while it was rendered"
                        : systemError(code));
    }
    // With the name cleared and the descriptor closed, a later discard, the destructor's included,
    // leaves the finished file alone.
    name.clear();
    closeDescriptor();
    return true;
}

void TemporaryFile::discard() noexcept {
    if (fd >= 0 && !name.empty()) {
        // Through the handle: only the file made here is removed.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        // This only marks the file; it goes away when the handle closes, which closeDescriptor
        // does next. The mark therefore has to come first.
        SetFileInformationByHandle(handleOf(fd), FileDispositionInfo, &remove, sizeof remove);
    }
    closeDescriptor();
    name.clear();
}

}  // namespace tarrabel
