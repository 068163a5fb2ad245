// A program run to its end, or killed at a deadline, in a process group of its own that is
// killed afterwards, so nothing it started outlives the run: what the host tests run Ardour,
// Qtractor and their tools with. Test thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarrabel::test {

struct ChildRun {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1;  // when it exited by itself
    int signal = 0;       // the signal that ended it, else 0
    std::string out;
    std::string err;
};

// Runs `argv` with the environment changed by `environment` (an empty value unsets a
// variable), standard output and error kept in files in `logFolder`.
ChildRun runChild(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& environment,
                  std::chrono::seconds deadline, const std::filesystem::path& logFolder);

// The shared objects the crash report (CrashReport.c, preloaded into a host) names in the
// host's standard error, the faulting one first; empty when it did not crash.
std::vector<std::string> crashFrames(const std::string& err);

}  // namespace tarrabel::test
