/*
 * Runs a program as a child process with its output redirected to files, then turns its wait
 * status and those files into a result that tests can compare. The blocking path makes a scratch
 * folder, spawns, waits, and reads the captures before the folder is deleted. The non-blocking
 * path returns a process id that has to be waited for later. Children get this process's
 * environment, which is how a scoped variable reaches them.
 */
#include "RunTool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tarrabel::test {
namespace {

// Atomic, so scratch folders made on different threads still get different numbers.
std::atomic<unsigned> scratchSerial{0};

}  // namespace

// A file that cannot be opened gives an empty string, not an error. runProgram depends on this
// when standard output is closed or full, since no capture file is created then.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

// Starts `program` with its standard output and error going to the two files.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::string& outPath, const std::string& errPath, long fileLimit,
            Stdout out = Stdout::captured, const std::filesystem::path& folder = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (out == Stdout::closed) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1,
                                         out == Stdout::full ? "/dev/full" : outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn takes non-const char pointers, so the strings are copied first. `command` must
    // not change once argv points into it.
    std::vector<std::string> command{program.string()};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& a : command) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The child inherits the limit; this process has it only while spawning.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered: with the hard limit untouched, an unprivileged process may
    // raise it back afterwards.
    if (fileLimit > 0) {
        rlimit limited = previous;
        limited.rlim_cur = static_cast<rlim_t>(fileLimit);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // Restored before the failure check, so a throw leaves no limit behind.
    if (fileLimit > 0) setrlimit(RLIMIT_FSIZE, &previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    return child;
}

// The build's bundle for a render that names none.
std::vector<std::string> withBundle(std::vector<std::string> args) {
    // Compares whole arguments: `-o a.wav` gains --module and the bundle at its end, while
    // `--help` alone passes unchanged.
    const auto has = [&args](const char* option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (!has("--module") && (has("-o") || has("--all-presets") || has("--save-preset"))) {
        args.insert(args.end(), {"--module", TARRABEL_BUNDLE});
    }
    return args;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, long fileLimit, Stdout out) {
    return runProgram(TARRABEL_RENDER_EXE, withBundle(args), fileLimit, out);
}

ToolRun runToolIn(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    return runProgram(TARRABEL_RENDER_EXE, args, 0, Stdout::captured, folder);
}

ToolRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   long fileLimit, Stdout out, const std::filesystem::path& folder) {
    ScratchFolder captures;
    const std::string outPath = (captures / "stdout").string();
    const std::string errPath = (captures / "stderr").string();
    const pid_t child = spawn(program, args, outPath, errPath, fileLimit, out, folder);
    int wstatus = 0;
    // The captures are complete only once the child has ended. Being files, they need no draining
    // while it runs, as pipes would.
    waitpid(child, &wstatus, 0);
    ToolRun run;
    // Exit code 3 gives 3; death by a signal gives -1.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.out = readBytes(outPath);
    run.err = readBytes(errPath);
    return run;
}

// The ended child stays a zombie until its id is passed to waitForSignal.
int startTool(const std::vector<std::string>& args) {
    return spawn(TARRABEL_RENDER_EXE, withBundle(args), "/dev/null", "/dev/null", 0);
}

int waitForSignal(int pid) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // SIGKILL gives 9. A normal exit gives 0 whatever its code, so 0 does not mean success.
    return WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
}

ScopedVariable::ScopedVariable(const char* variable, const char* value) : name(variable) {
    if (const char* old = std::getenv(variable)) {
        // Tells a variable set to the empty string from an unset one. The old value is copied
        // because setenv may invalidate the pointer from getenv.
        wasSet = true;
        previous = old;
    }
    if (value != nullptr) {
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
}

ScopedVariable::~ScopedVariable() {
    if (wasSet) {
        setenv(name.c_str(), previous.c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

ScratchFolder::ScratchFolder() {
    folder = std::filesystem::temp_directory_path() /
             ("tarrabel-render-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(scratchSerial++));
    // Process ids are reused, so a folder left by an earlier run may already have this name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder() {
    // With an error_code a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tarrabel::test
