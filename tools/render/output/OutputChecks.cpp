/*
 * Decides before a render whether an output path may be written, and words the reason when it may
 * not. outputProblem goes from the cheapest question to the most specific: standard output, name
 * length, what stands at the path, the run's own inputs, write permission and, without leave to
 * replace anything, the file's content. holdsOwnKind answers that last one from the file's first
 * bytes, and sameFile tells whether two paths mean one file.
 */
#include "output/OutputChecks.h"

#include <algorithm>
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

// The overload with an error code does not throw; a path that cannot be examined counts as not
// there.
bool isThere(const std::filesystem::path& path) {
    std::error_code failure;
    return std::filesystem::exists(path, failure);
}

// The first bytes of a file, at most `count`.
std::string opening(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // A short file, or one that cannot be opened, yields fewer bytes or none, so callers have to
    // check the size before they look at fixed positions.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Whether the first line of `text` is a comment (`open` ... `close`) ending in ", rendered by
// tarrabel-render" and a version.
bool hasOwnComment(std::string_view text, std::string_view open, std::string_view close) {
    if (!startsWith(text, open)) return false;
    const std::string_view line = text.substr(0, text.find('\n'));
    // The name is looked for in the first line alone, so the same words further down do not count.
    const std::size_t by = line.rfind(", rendered by tarrabel-render ");
    return by != std::string_view::npos && line.size() >= close.size() &&
           line.substr(line.size() - close.size()) == close;
}

const char* kindName(OutputKind kind) {
    switch (kind) {
        case OutputKind::sfz:
            return "an SFZ file this tool wrote";
        case OutputKind::dspreset:
            return "a DecentSampler file this tool wrote";
        case OutputKind::manifest:
            return "a manifest this tool wrote";
        case OutputKind::preset:
            return "a preset file";
        case OutputKind::audio:
            break;
    }
    return "a WAV file";
}

// Compares spellings without following the link, since it only chooses a hint for the message.
bool isStandardOutputLink(const std::filesystem::path& path) {
    for (const char* spelling : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        if (path == spelling) return true;
    }
    return false;
}

}  // namespace

bool holdsOwnKind(const std::filesystem::path& path, OutputKind kind) {
    const std::string start = opening(path, 4096);
    switch (kind) {
        case OutputKind::audio: {
            const std::string_view riff = std::string_view(start).substr(0, 4);
            // Bytes 4 to 7 hold the chunk's size, so the form type is at 8. The size test comes
            // first because compare throws when its position lies past the end.
            const bool wav = (riff == "RIFF" || riff == "RF64") && start.size() >= 12 &&
                             start.compare(8, 4, "WAVE") == 0;
            const bool aiff =
                riff == "FORM" && start.size() >= 12 &&
                (start.compare(8, 4, "AIFF") == 0 || start.compare(8, 4, "AIFC") == 0);
            // The content must fit the extension: a WAV file named kick.flac is not accepted. An
            // extension that is not known is judged as WAV.
            switch (typeOfExtension(path).value_or(FileType::wav)) {
                case FileType::flac:
                    return riff == "fLaC";
                case FileType::aiff:
                    return aiff;
                case FileType::wav:
                    break;
            }
            return wav;
        }
        case OutputKind::sfz:
            // The empty closing mark fits any line, as a comment of this style ends with the line.
            return hasOwnComment(start, "// ", "");
        case OutputKind::dspreset: {
            constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            return startsWith(start, declaration) &&
                   hasOwnComment(std::string_view(start).substr(declaration.size()), "<!-- ",
                                 " -->");
        }
        case OutputKind::manifest:
            return startsWith(start, "{\n  \"tool\": \"tarrabel-render\",\n");
        case OutputKind::preset:
            return startsWith(start, "TARRABEL");
    }
    return false;
}

// If just one of the two exists they cannot be one file, and the comparison gives false. If
// neither does, the places are compared as absolute paths with the links of their existing part
// resolved, so "a.wav" and "./a.wav" are recognised as one output.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (isThere(a) || isThere(b)) return isSameExisting(a, b);
    std::error_code failure;
    const auto placeA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), failure);
    if (failure) return false;
    const auto placeB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), failure);
    return !failure && placeA == placeB;
}

// An empty result means no objection. The kind matters just for the last check and its message.
std::string outputProblem(const std::string& option, const std::filesystem::path& output,
                          const std::vector<RunInput>& inputs, Replaces replaces, OutputKind kind) {
    if (toStandardOutput(output)) {
        return standardOutputIsTerminal()
                   ? option + " -: standard output is a terminal; send it to a file or a pipe"
                   : std::string();
    }
    const std::string named = option + " " + output.string() + ": ";
    // A bare file name has an empty parent, which stands for the current folder.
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
    // Looks at the link itself, not its target, so that a link is refused even when it leads
    // nowhere.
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
    // Compares the files, not the paths, so an input reached by another spelling or a hard link is
    // noticed too.
    for (const RunInput& input : inputs) {
        if (isSameExisting(output, input.path)) {
            return named + "this is " + input.role + "; write somewhere else";
        }
    }
    if (!userMayWrite(output)) {
        return named + "the file is read-only";
    }
    if (replaces == Replaces::madeFiles && !holdsOwnKind(output, kind)) {
        const std::optional<FileType> type = typeOfExtension(output);
        // The type is empty for an unknown extension; both comparisons then fail and the message
        // says WAV, in line with holdsOwnKind.
        const char* what = kind != OutputKind::audio ? kindName(kind)
                           : type == FileType::flac  ? "a FLAC file"
                           : type == FileType::aiff  ? "an AIFF file"
                                                     : kindName(kind);
        return named + "this file exists and is not " + what + "; give --force to replace it";
    }
    return {};
}

}  // namespace tarrabel
