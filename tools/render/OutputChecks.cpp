#include "OutputChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "RenderJob.h"
#include "TemporaryFile.h"

namespace tarrabel {
namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// The file a path leads to, following links; none when there is none.
std::optional<Identity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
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
    const auto first = identityOf(a);
    const auto second = identityOf(b);
    if (first || second) return first == second;
    std::error_code failure;
    const auto placeA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), failure);
    if (failure) return false;
    const auto placeB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), failure);
    return !failure && placeA == placeB;
}

std::string outputProblem(const std::string& option, const std::filesystem::path& output,
                          const std::vector<RunInput>& inputs, Replaces replaces) {
    if (toStandardOutput(output)) {
        return ::isatty(STDOUT_FILENO) != 0
                   ? option + " -: standard output is a terminal; send it to a file or a pipe"
                   : std::string();
    }
    const std::string named = option + " " + output.string() + ": ";
    const std::filesystem::path folder =
        output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
    const std::size_t length = output.filename().native().size();
    const std::size_t limit = nameLimit(folder);
    if (length > limit) {
        return option + " " + shortened(output.filename().string()) + ": the file name is " +
               std::to_string(length) + " bytes long; a file name here can have at most " +
               std::to_string(limit);
    }
    struct stat info {};
    if (::lstat(output.c_str(), &info) != 0) {
        return {};  // a new file; whether its folder takes it shows when it is created
    }
    if (S_ISLNK(info.st_mode)) {
        return named + "this is a symbolic link; name the file itself" +
               (isStandardOutputLink(output) ? " (-o - writes to standard output)" : "");
    }
    if (S_ISDIR(info.st_mode)) {
        return named + "this is a folder, not a file";
    }
    if (!S_ISREG(info.st_mode)) {
        return named + "this is a device, a pipe or a socket, not a file";
    }
    for (const RunInput& input : inputs) {
        const auto mine = identityOf(output);
        if (mine && mine == identityOf(input.path)) {
            return named + "this is " + input.role + "; write somewhere else";
        }
    }
    // The permission bits as well as access(): a superuser may write anything, but a
    // file marked read-only is meant to stay as it is.
    if ((info.st_mode & 0222) == 0 || ::access(output.c_str(), W_OK) != 0) {
        return named + "the file is read-only";
    }
    if (replaces == Replaces::wavFiles && !holdsWav(output)) {
        return named + "this file exists and is not a WAV file; give --force to replace it";
    }
    return {};
}

}  // namespace tarrabel
