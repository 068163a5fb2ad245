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

#include "output/TemporaryFile.h"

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

std::string systemError(int code) { return std::strerror(code); }

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::create(const std::filesystem::path& target, std::string& error,
                           const Options& wanted) {
    discard();
    options = wanted;
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    // An unnamed file can only be given a name through /proc.
    if (!options.named && ::access("/proc/self/fd", X_OK) == 0) {
        int created = -1;
        do {
            created = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (created < 0 && errno == EINTR);
        if (created >= 0) {
            struct stat info {};
            ::fstat(created, &info);
            fd = created;
            device = info.st_dev;
            inode = info.st_ino;
            return true;
        }
        // File systems without unnamed files refuse in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = systemError(errno);
            return false;
        }
    }
    return createNamed(target, error);
}

bool TemporaryFile::createNamed(const std::filesystem::path& target, std::string& error) {
    installHandlers();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::filesystem::path candidate =
            temporaryName(target, options.random ? options.random() : randomNumber());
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

// For an unnamed file that is to replace an existing one: a rename needs a name.
bool TemporaryFile::linkUnderTemporaryName(const std::filesystem::path& target,
                                           std::string& error) {
    installHandlers();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::filesystem::path candidate =
            temporaryName(target, options.random ? options.random() : randomNumber());
        const SignalsBlocked blocked;
        // linkat never replaces what exists.
        if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, candidate.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            error = systemError(errno);
            return false;
        }
        name = candidate;
        arm(name);
        return true;
    }
    error = "no free temporary name beside it";
    return false;
}

bool TemporaryFile::isStillOurs(const std::filesystem::path& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == device &&
           info.st_ino == inode;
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
    const SignalsBlocked blocked;
    // Checked again at the last moment: a target that became a folder, a device or a
    // link while the render ran is not replaced.
    struct stat info {};
    const bool exists = ::lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        return fail("it is no longer a regular file, so it was left alone");
    }
    if (exists) {
        // The replaced file's mode, and its owner where this process may give it.
        if (::fchmod(fd, info.st_mode & 07777) != 0) return fail(systemError(errno));
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
            // Where the owner cannot be given, the group may still be (one the user is
            // in); otherwise the file stays this user's, as any file it makes.
            const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
            (void)groupOnly;
        }
    }
    if (name.empty()) {
        if (!exists) {
            if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, target.c_str(),
                         AT_SYMLINK_FOLLOW) != 0) {
                return fail(errno == EEXIST ? "something appeared at its name while it was rendered"
                                            : systemError(errno));
            }
            closeDescriptor();
            return true;
        }
        std::string reason;
        if (!linkUnderTemporaryName(target, reason)) return fail(reason);
    }
    if (options.beforeRename) options.beforeRename(name);
    const std::string swapped =
        "its temporary name " + name.string() + " was taken by another file while it was written";
    if (!isStillOurs(name)) return fail(swapped);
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
    // Between the check and the rename the name could still be swapped: say so.
    if (!isStillOurs(target)) {
        closeDescriptor();
        error = swapped + "; what now stands at its name is not the render";
        return false;
    }
    closeDescriptor();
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
    if (isStillOurs(name)) {
        ::unlink(name.c_str());
    }
    disarm();
    name.clear();
}

}  // namespace tarrabel
