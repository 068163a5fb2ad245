#include "Editor/Linux/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace tarrabel {
namespace {

// Helpers left running by an owner that went; reaped without waiting whenever a helper
// starts or goes, so none stays a zombie for long.
std::vector<pid_t>& leftRunning() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapLeftRunning() {
    auto& pids = leftRunning();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        it = (done == *it || (done < 0 && errno == ECHILD)) ? pids.erase(it) : it + 1;
    }
}

int exitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return {};
    std::string folders(path);
    std::size_t from = 0;
    while (from <= folders.size()) {
        std::size_t to = folders.find(':', from);
        if (to == std::string::npos) to = folders.size();
        const std::string folder = folders.substr(from, to - from);
        from = to + 1;
        if (folder.empty() || folder[0] != '/') continue;  // only absolute folders
        std::string candidate = folder;
        candidate += '/';
        candidate += name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments,
                                                  bool readOutput, OnDestroy onDestroy) {
    reapLeftRunning();
    if (arguments.empty()) return nullptr;
    int pipeEnds[2] = {-1, -1};
    if (readOutput && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (readOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The helper must not inherit the host's blocked or ignored signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, arguments[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (readOutput) ::close(pipeEnds[1]);
    if (failed != 0) {
        if (readOutput) ::close(pipeEnds[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(pid, readOutput ? pipeEnds[0] : -1, onDestroy));
}

ChildProcess::~ChildProcess() {
    if (output >= 0) ::close(output);
    int status = 0;
    if (!exited(status)) {
        if (onDestroy == OnDestroy::terminate) {
            ::kill(pid, SIGTERM);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        } else {
            leftRunning().push_back(pid);
        }
    }
    reapLeftRunning();
}

bool ChildProcess::readAvailable() {
    if (output < 0 || outputEnded) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0) {
            collected.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // The end, or an error that ends the reading as well. The descriptor stays open
        // until this object goes: the host may still watch it until its next timer call.
        outputEnded = true;
        return false;
    }
}

bool ChildProcess::exited(int& status) {
    if (!finished) {
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            finished = true;
            exitStatus = exitCode(raw);
        } else if (done < 0 && errno == ECHILD) {
            finished = true;  // reaped by someone else (a host's SIGCHLD handler)
        }
    }
    status = exitStatus;
    return finished;
}

}  // namespace tarrabel
