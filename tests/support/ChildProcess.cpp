#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace tarrabel::test {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& environment,
                  std::chrono::seconds deadline, const std::filesystem::path& logFolder) {
    ChildRun run;
    const std::filesystem::path outPath = logFolder / "child.out";
    const std::filesystem::path errPath = logFolder / "child.err";

    // Everything the child needs is made before fork: it only calls async-signal-safe
    // functions afterwards.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (!environment.contains(variable.substr(0, variable.find('=')))) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value.empty()) continue;
        std::string variable = name;
        variable += '=';
        variable += value;
        variables.push_back(std::move(variable));
    }
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    args.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) args.push_back(argument.data());
    args.push_back(nullptr);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0 || args.size() < 2) {
        if (out >= 0) close(out);
        if (err >= 0) close(err);
        return run;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out);
    close(err);
    if (pid < 0) return run;
    setpgid(pid, pid);  // also here, so the group exists before the kill below
    run.started = true;

    int status = 0;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            run.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);  // whatever it left behind in its group
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = contents(outPath);
    run.err = contents(errPath);
    return run;
}

std::vector<std::string> crashFrames(const std::string& err) {
    std::vector<std::string> frames;
    std::istringstream stream(err);
    const std::string prefix = "crash-frame: ";
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(prefix)) frames.push_back(line.substr(prefix.size()));
    }
    return frames;
}

}  // namespace tarrabel::test
