// The file a render is written to before it is put in place. Where the file system
// allows it, it is made without a name in the target's folder (O_TMPFILE), so nothing
// can be swapped for it and a killed run leaves nothing; it gets its name only when
// complete. Elsewhere it has an unpredictable name beside its target (created
// exclusively, never following or reusing what is found there, removed on SIGINT,
// SIGTERM, SIGHUP or SIGPIPE), and is checked to still be the file opened before it is
// renamed. A target that exists is replaced in one rename and keeps its mode and owner.
// Only a file this object created is ever removed. The tool's main thread; one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tarrabel {

struct TemporaryFileOptions {
    // For temporary names; the system's random numbers if empty.
    std::function<std::uint64_t()> random;
    bool named = false;  // always use a named file, as where O_TMPFILE is refused
    // Runs with the temporary name just before it is renamed onto the target; tests
    // swap it here.
    std::function<void(const std::filesystem::path&)> beforeRename;
};

class TemporaryFile {
public:
    using RandomSource = std::function<std::uint64_t()>;

    using Options = TemporaryFileOptions;

    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Opens a new file for `target` for reading and writing. A named one is `target`'s
    // name (shortened where the folder's name limit asks) + ".tmp-" + 16 hexadecimal
    // digits; a name that is taken is never touched: the next number is tried.
    bool create(const std::filesystem::path& target, std::string& error,
                const Options& options = {});
    int descriptor() const { return fd; }
    // The temporary name while it has one (empty for a file without a name).
    const std::filesystem::path& path() const { return name; }

    // Puts the complete file at `target`, unless `target` has meanwhile become something
    // other than a regular file or the temporary name no longer leads to this file. On
    // failure the temporary file is removed and nothing is put in place.
    bool moveTo(const std::filesystem::path& target, std::string& error);
    // Closes and removes the file, if it is still the one created here.
    void discard() noexcept;

private:
    bool createNamed(const std::filesystem::path& target, std::string& error);
    bool linkUnderTemporaryName(const std::filesystem::path& target, std::string& error);
    bool isStillOurs(const std::filesystem::path& path) const;
    void closeDescriptor() noexcept;

    int fd = -1;
    std::filesystem::path name;
    Options options;
    std::uint64_t device = 0;  // the created file's identity
    std::uint64_t inode = 0;
};

// The name a temporary file for `target` gets with `number`: `target`'s name, cut (at a
// character) so that the whole fits the folder's limit, + ".tmp-" + 16 hexadecimal digits.
std::filesystem::path temporaryName(const std::filesystem::path& target, std::uint64_t number);

// A number from the system's random source.
std::uint64_t randomNumber();

}  // namespace tarrabel
