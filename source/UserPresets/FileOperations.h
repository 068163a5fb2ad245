// The few platform file operations that saving and listing presets rely on, behind
// one interface so that tests can make any single step fail. One implementation per
// platform (Win32 calls on Windows, POSIX calls elsewhere). UI thread, like its callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel {

// An open file: a HANDLE on Windows, a descriptor elsewhere.
using FileHandle = std::intptr_t;

enum class CreateResult {
    created,
    exists,  // the name is taken; another name may succeed
    failed,  // any other reason (missing folder, no permission, ...)
};

class FileOperations {
public:
    virtual ~FileOperations() = default;

    // Creates `path` only if nothing of that name exists, opened exclusively for writing.
    virtual CreateResult createExclusive(const std::filesystem::path& path, FileHandle& handle) = 0;
    // Writes all `size` bytes as one operation; `written` receives the count achieved.
    virtual bool writeAll(FileHandle handle, const std::uint8_t* data, std::size_t size,
                          std::size_t& written) = 0;
    // Forces the written bytes to the storage device.
    virtual bool flush(FileHandle handle) = 0;
    virtual bool close(FileHandle handle) = 0;
    // Renames `from` onto `to`, replacing any file there whole; durable on return.
    virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool remove(const std::filesystem::path& path) = 0;
    virtual std::uint32_t processId() = 0;
};

enum class ReadResult {
    read,
    cannotOpen,
    folder,      // the path names a folder
    notRegular,  // a device, pipe or socket: never read, since reading could block
    tooLarge,    // above the limit, or its size cannot be told
    shortRead,
};

// Reads the whole of the regular file at `path` if it holds at most `maxBytes`. The file
// is opened without blocking and its type checked before anything is read, so a pipe or
// a device is refused instead of waited on. `bytes` is replaced only on `read`.
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                           std::vector<std::uint8_t>& bytes);

// The real operations of this platform; stateless, shared by every caller.
FileOperations& platformFileOperations();

// The UTF-8 form of a path's characters. False for names that have none (unpaired
// UTF-16 surrogates on Windows); elsewhere the name's bytes are taken as they are.
bool utf8FromPath(const std::filesystem::path& path, std::string& utf8);

}  // namespace tarrabel
