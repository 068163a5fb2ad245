#include "OutputChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "RenderJob.h"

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
                          const std::vector<RunInput>& inputs) {
    if (toStandardOutput(output)) {
        return ::isatty(STDOUT_FILENO) != 0
                   ? option + " -: standard output is a terminal; send it to a file or a pipe"
                   : std::string();
    }
    const std::string named = option + " " + output.string() + ": ";
    struct stat info {};
    if (::lstat(output.c_str(), &info) != 0) {
        return {};  // a new file; whether its folder takes it shows when it is created
    }
    if (S_ISLNK(info.st_mode)) {
        return named + "this is a symbolic link; name the file itself";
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
    return {};
}

}  // namespace tarrabel
