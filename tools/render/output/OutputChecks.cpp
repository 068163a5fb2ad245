#include "output/OutputChecks.h"

#include <fstream>
#include <string_view>
#include <system_error>

#include "options/RenderJob.h"
#include "platform/Platform.h"

namespace tarrabel {
namespace {

// Whether both paths exist and lead to one file (device and inode, or volume and file
// index), following links.
bool isSameExisting(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code failure;
    return std::filesystem::equivalent(a, b, failure) && !failure;
}

bool isThere(const std::filesystem::path& path) {
    std::error_code failure;
    return std::filesystem::exists(path, failure);
}

// RIFF or RF64 with the WAVE form type.
bool holdsWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char start[12] = {};
    if (!in.read(start, sizeof start)) return false;
    const std::string_view riff(start, 4);
    return (riff == "RIFF" || riff == "RF64") && std::string_view(start + 8, 4) == "WAVE";
}

bool isStandardOutputLink(const std::filesystem::path& path) {
    for (const char* spelling : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        if (path == spelling) return true;
    }
    return false;
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (isThere(a) || isThere(b)) return isSameExisting(a, b);
    std::error_code failure;
    const auto placeA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), failure);
    if (failure) return false;
    const auto placeB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), failure);
    return !failure && placeA == placeB;
}

std::string outputProblem(const std::string& option, const std::filesystem::path& output,
                          const std::vector<RunInput>& inputs, Replaces replaces) {
    if (toStandardOutput(output)) {
        return standardOutputIsTerminal()
                   ? option + " -: standard output is a terminal; send it to a file or a pipe"
                   : std::string();
    }
    const std::string named = option + " " + output.string() + ": ";
    const std::filesystem::path folder =
        output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
    const std::size_t length = output.filename().u8string().size();
    const std::size_t limit = nameLimit(folder);
    if (length > limit) {
        return option + " " + shortened(output.filename().string()) + ": the file name is " +
               std::to_string(length) + " bytes long; a file name here can have at most " +
               std::to_string(limit);
    }
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::symlink_status(output, failure);
    if (failure || !std::filesystem::exists(status)) {
        return {};  // a new file; whether its folder takes it shows when it is created
    }
    if (std::filesystem::is_symlink(status)) {
        return named + "this is a symbolic link; name the file itself" +
               (isStandardOutputLink(output) ? " (-o - writes to standard output)" : "");
    }
    if (std::filesystem::is_directory(status)) {
        return named + "this is a folder, not a file";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return named + "this is a device, a pipe or a socket, not a file";
    }
    for (const RunInput& input : inputs) {
        if (isSameExisting(output, input.path)) {
            return named + "this is " + input.role + "; write somewhere else";
        }
    }
    if (!userMayWrite(output)) {
        return named + "the file is read-only";
    }
    if (replaces == Replaces::wavFiles && !holdsWav(output)) {
        return named + "this file exists and is not a WAV file; give --force to replace it";
    }
    return {};
}

}  // namespace tarrabel
