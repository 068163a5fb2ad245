// The file a render is written to before it is put in place: created exclusively under
// an unpredictable name beside its target (never following or reusing anything found
// at that name), moved onto the target only when complete, and otherwise removed, also
// when the process is interrupted by SIGINT, SIGTERM, SIGHUP or SIGPIPE. Only a file
// this object created is ever removed. The tool's main thread; one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tarrabel {

class TemporaryFile {
public:
    using RandomSource = std::function<std::uint64_t()>;

    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Creates `target` + ".tmp-" + 16 hexadecimal digits from `random` (the system's
    // random numbers unless a test gives its own), opened for reading and writing. A
    // name that is taken is never touched: the next number is tried.
    bool create(const std::filesystem::path& target, std::string& error,
                const RandomSource& random = {});
    int descriptor() const { return fd; }
    const std::filesystem::path& path() const { return name; }

    // Closes the file and renames it onto `target`, unless `target` has meanwhile become
    // something other than a regular file. On failure the temporary file is removed.
    bool moveTo(const std::filesystem::path& target, std::string& error);
    // Copies the whole file to standard output, then removes it.
    bool copyToStandardOutput(std::string& error);
    // Closes and removes the file, if it is still the one created here.
    void discard() noexcept;

private:
    void closeDescriptor() noexcept;

    int fd = -1;
    std::filesystem::path name;
    std::uint64_t device = 0;  // the created file's identity
    std::uint64_t inode = 0;
};

}  // namespace tarrabel
