#include "TemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

namespace tarrabel {
namespace {

constexpr int maxAttempts = 64;
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What the signal handler removes: written only while the signals are blocked.
volatile std::sig_atomic_t armed = 0;
char armedPath[PATH_MAX];

extern "C" void removeAndEnd(int signal) {
    if (armed != 0) {
        ::unlink(armedPath);
    }
    // Blocked while the handler runs: delivered, with its usual effect, on return.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : endingSignals) sigaddset(&set, s);
    return set;
}

void installHandlers() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_mask = endingSet();
        for (int s : endingSignals) {
            struct sigaction previous {};
            // A signal ignored by whoever started the tool (nohup) stays ignored.
            if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
                ::sigaction(s, &action, nullptr);
            }
        }
        return true;
    }();
    (void)installed;
}

// Keeps the ending signals away while a file is created, renamed or removed together
// with the handler's record of it.
class SignalsBlocked {
public:
    SignalsBlocked() {
        const sigset_t set = endingSet();
        ::sigprocmask(SIG_BLOCK, &set, &previous);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous;
};

void arm(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.size() < sizeof armedPath) {
        std::memcpy(armedPath, text.c_str(), text.size() + 1);
        armed = 1;
    }
}

void disarm() { armed = 0; }

std::uint64_t systemRandom() {
    static std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::string hex(std::uint64_t value) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

std::string systemError(int code) { return std::strerror(code); }

}  // namespace

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::create(const std::filesystem::path& target, std::string& error,
                           const RandomSource& random) {
    discard();
    installHandlers();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        std::filesystem::path candidate = target;
        candidate += ".tmp-" + hex(random ? random() : systemRandom());
        const SignalsBlocked blocked;
        int created = -1;
        do {
            // O_EXCL never opens what exists, a symbolic link included.
            created =
                ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        } while (created < 0 && errno == EINTR);
        if (created < 0) {
            if (errno == EEXIST) continue;
            error = systemError(errno);
            return false;
        }
        struct stat info {};
        ::fstat(created, &info);
        fd = created;
        name = candidate;
        device = info.st_dev;
        inode = info.st_ino;
        arm(name);
        return true;
    }
    error = "no free temporary name beside it";
    return false;
}

void TemporaryFile::closeDescriptor() noexcept {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool TemporaryFile::moveTo(const std::filesystem::path& target, std::string& error) {
    const auto fail = [&](std::string reason) {
        error = std::move(reason);
        discard();
        return false;
    };
    if (::fsync(fd) != 0) return fail(systemError(errno));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(systemError(errno));
    const SignalsBlocked blocked;
    // Checked again at the last moment: a target that became a folder, a device or a
    // link while the render ran is not replaced.
    struct stat info {};
    const bool exists = ::lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        return fail("it is no longer a regular file, so it was left alone");
    }
    int moved =
        exists ? ::rename(name.c_str(), target.c_str())
               : ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && !exists && errno == EINVAL) {
        moved = ::rename(name.c_str(), target.c_str());  // a file system without the flag
    }
    if (moved != 0) {
        return fail(errno == EEXIST ? "something appeared at its name while it was rendered"
                                    : systemError(errno));
    }
    disarm();
    name.clear();
    return true;
}

bool TemporaryFile::copyToStandardOutput(std::string& error) {
    char buffer[1 << 16];
    int failure = ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
    while (failure == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; failure == 0 && done < n;) {
            const ssize_t w = ::write(STDOUT_FILENO, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) failure = errno;
            if (w > 0) done += w;
        }
    }
    discard();
    if (failure != 0) {
        error = systemError(failure);
        return false;
    }
    return true;
}

void TemporaryFile::discard() noexcept {
    if (name.empty()) {
        closeDescriptor();
        return;
    }
    const SignalsBlocked blocked;
    closeDescriptor();
    // Only the file made here: something put in its place meanwhile stays.
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode) {
        ::unlink(name.c_str());
    }
    disarm();
    name.clear();
}

}  // namespace tarrabel
