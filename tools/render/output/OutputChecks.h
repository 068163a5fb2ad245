// What may be written where: an output must be a new name or a regular file the user
// may write, never one of the run's inputs (compared by device and inode, so no other
// spelling or link slips through), and two outputs never name one file. Checked before
// anything is rendered. The tool's main thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel {

// A file the run reads, with the words that say which.
struct RunInput {
    std::filesystem::path path;
    std::string role;  // "the preset file given to --preset-file"
};

// What an output is, so that an existing file is replaced only when it is one of its
// kind as this tool writes it (known by its first bytes), or with --force any regular file.
enum class OutputKind {
    audio,     // a WAV file (RIFF or RF64), or FLAC or AIFF for those extensions
    sfz,       // an SFZ instrument this tool wrote (its opening comment)
    dspreset,  // a DecentSampler instrument this tool wrote
    manifest,  // a kit manifest this tool wrote
    preset,    // a user preset file (its format's magic)
};
enum class Replaces { madeFiles, anyFile };

// Whether the existing file at `path` is one this tool may replace as `kind`.
bool holdsOwnKind(const std::filesystem::path& path, OutputKind kind);

// Empty when `output` may be written; otherwise why not, after `option` and the path.
// "-" (standard output) is refused only when it is a terminal. A file name longer than
// its folder takes is refused here, so that no later step fails on it.
std::string outputProblem(const std::string& option, const std::filesystem::path& output,
                          const std::vector<RunInput>& inputs,
                          Replaces replaces = Replaces::anyFile,
                          OutputKind kind = OutputKind::audio);

// Whether two paths name the same file: the same device and inode when both exist,
// otherwise the same place once links and "." and ".." are resolved.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tarrabel
