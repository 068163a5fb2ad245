// Desktop helper programs (zenity, kdialog, xdg-open) started with an argument vector,
// never through a shell, with standard input from /dev/null and none of the host's other
// descriptors. Their standard output can be read through a non-blocking pipe that the
// host's run loop watches. A helper still running when its owner goes is ended (a dialog)
// or left to finish and reaped later (xdg-open). User-interface thread.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace tarrabel {

// The executable `name` in a folder of PATH, or empty when there is none.
std::string findOnPath(const std::string& name);

class ChildProcess {
public:
    enum class OnDestroy { terminate, leaveRunning };

    // Starts `arguments[0]` (a path) with `arguments`; null when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                               bool readOutput, OnDestroy onDestroy);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The read end of the output pipe, -1 when not reading; open until this object goes.
    int outputDescriptor() const { return output; }
    // Appends what the pipe holds now; false once the output has ended (pipe closed).
    bool readAvailable();
    const std::string& text() const { return collected; }
    // True once the helper has exited; `status` is its exit code (128 + signal when killed).
    bool exited(int& status);

private:
    ChildProcess(pid_t pid, int output, OnDestroy onDestroy)
        : pid(pid), output(output), onDestroy(onDestroy) {}

    pid_t pid;
    int output;
    OnDestroy onDestroy;
    std::string collected;
    bool outputEnded = false;
    bool finished = false;
    int exitStatus = -1;
};

}  // namespace tarrabel
