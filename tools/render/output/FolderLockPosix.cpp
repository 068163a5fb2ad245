/*
 * Opens the folder read-only, asks for an exclusive lock without waiting and stores the descriptor
 * when that succeeded. The destructor closes it, which gives the lock up, and a move leaves -1
 * behind so that one object does the closing.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/FolderLock.h"

namespace tarrabel {

FolderLock::FolderLock(FolderLock&& other) noexcept : handle(other.handle) { other.handle = -1; }

FolderLock::~FolderLock() {
    if (handle >= 0) ::close(static_cast<int>(handle));
}

bool FolderLock::take(const std::filesystem::path& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot lock the folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    int result = 0;
    // A signal can interrupt the call before it has decided, so that case is tried again.
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Kept before close, which may overwrite errno.
        const int failure = errno;
        ::close(fd);
        error = failure == EWOULDBLOCK
                    ? "another tarrabel-render is writing into " + folder.string() +
                          "; wait until it has finished, or write elsewhere"
                    : "cannot lock the folder " + folder.string() + ": " + std::strerror(failure);
        return false;
    }
    handle = fd;
    return true;
}

}  // namespace tarrabel
