// POSIX file operations for preset saving and listing (Linux, macOS).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "UserPresets/FileOperations.h"

namespace tarrabel {
namespace {

int descriptor(FileHandle handle) { return static_cast<int>(handle); }

// After a rename, the folder's entry must reach the disk too, or a power cut may bring
// back the old file (or none). The rename itself has already replaced the target by
// then, so a folder that cannot be synced does not turn the save into a failure: the
// caller would otherwise report the previous preset as preserved when it is not.
void syncFolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return;
    }
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

class PosixFileOperations final : public FileOperations {
public:
    CreateResult createExclusive(const std::filesystem::path& path, FileHandle& handle) override {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
        }
        handle = fd;
        return CreateResult::created;
    }

    // write() may stop short; the loop makes it the one complete write the caller needs.
    bool writeAll(FileHandle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t& written) override {
        written = 0;
        while (written < size) {
            const ssize_t n = ::write(descriptor(handle), data + written, size - written);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            if (n == 0) {
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool flush(FileHandle handle) override {
        int result = 0;
        do {
            result = ::fsync(descriptor(handle));
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }

    // Never retried: after EINTR the descriptor is already released on Linux, and a
    // retry could close a descriptor another thread has just been given.
    bool close(FileHandle handle) override { return ::close(descriptor(handle)) == 0; }

    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            return false;
        }
        syncFolderOf(to);
        return true;
    }

    bool remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }

    std::uint32_t processId() override { return static_cast<std::uint32_t>(::getpid()); }
};

}  // namespace

FileOperations& platformFileOperations() {
    static PosixFileOperations operations;
    return operations;
}

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                           std::vector<std::uint8_t>& bytes) {
    int fd = -1;
    do {
        // Non-blocking: opening a pipe without a writer would otherwise wait for one.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return ReadResult::cannotOpen;
    }
    const auto result = [&]() {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            return ReadResult::tooLarge;
        }
        if (S_ISDIR(info.st_mode)) {
            return ReadResult::folder;
        }
        if (!S_ISREG(info.st_mode)) {
            return ReadResult::notRegular;
        }
        if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
            return ReadResult::tooLarge;
        }
        std::vector<std::uint8_t> content(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return ReadResult::shortRead;
            }
            done += static_cast<std::size_t>(n);
        }
        bytes = std::move(content);
        return ReadResult::read;
    }();
    ::close(fd);
    return result;
}

bool utf8FromPath(const std::filesystem::path& path, std::string& utf8) {
    utf8 = path.native();
    return true;
}

}  // namespace tarrabel
