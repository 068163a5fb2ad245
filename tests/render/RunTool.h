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

// The built tool, or any program, with `args`.
ToolRun runTool(const std::vector<std::string>& args);
ToolRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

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
