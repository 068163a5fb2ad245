// Runs the built tarrabel-render with arguments and collects its exit status and
// output, and makes scratch folders for what it writes. Test helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel::test {

struct ToolRun {
    int status = -1;  // exit status; -1 if the program did not exit normally
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a file the run's `out` is read from, a
// closed descriptor (`>&-`) or /dev/full.
enum class Stdout { captured, closed, full };

// The built tool, or any program, with `args`. `fileLimit`, when not 0, is the largest
// file the program may write, in bytes (as `ulimit -f` sets it). The built tool renders
// with the build's bundle unless `args` name a --module or are no render.
ToolRun runTool(const std::vector<std::string>& args, long fileLimit = 0,
                Stdout out = Stdout::captured);
ToolRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   long fileLimit = 0, Stdout out = Stdout::captured,
                   const std::filesystem::path& folder = {});
// The built tool with `args` as they are, run in `folder`.
ToolRun runToolIn(const std::filesystem::path& folder, const std::vector<std::string>& args);

// The built tool started without waiting for it (with the build's bundle, as runTool),
// its output thrown away; its process id.
int startTool(const std::vector<std::string>& args);
// Waits for a started tool: the signal that ended it, or 0 when it exited by itself.
int waitForSignal(int pid);

// An environment variable set (or, with null, unset) for the object's lifetime; the
// tool started meanwhile inherits it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    std::string name;
    bool wasSet = false;
    std::string previous;
};

// A fresh empty folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path folder;
};

std::string readBytes(const std::filesystem::path& file);

}  // namespace tarrabel::test
