#include "kit/KitFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "ProjectVersion.h"
#include "kit/KitManifest.h"
#include "kit/SamplerFiles.h"
#include "options/RenderOptions.h"
#include "output/TemporaryFile.h"

namespace tarrabel {
namespace {

bool writeText(const std::filesystem::path& target, const std::string& text, std::string& error) {
    TemporaryFile file;
    std::string reason;
    if (!file.create(target, reason)) {
        error = "cannot write " + target.string() + ": " + reason;
        return false;
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.descriptor(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + target.string() + ": " +
                    (n < 0 ? std::strerror(errno) : "nothing was written");
            file.discard();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!file.moveTo(target, reason)) {
        error = "cannot write " + target.string() + ": " + reason;
        return false;
    }
    return true;
}

const char* formatName(SampleFormat format) {
    switch (format) {
        case SampleFormat::f64:
            return "f64";
        case SampleFormat::s16:
            return "s16";
        case SampleFormat::s24:
            return "s24";
        case SampleFormat::f32:
            break;
    }
    return "f32";
}

// The first file of each sound, by group.
std::vector<std::size_t> firstOfEachSound(const std::vector<FileJob>& files) {
    std::vector<std::size_t> firsts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == 0 || files[i].group != files[i - 1].group) firsts.push_back(i);
    }
    return firsts;
}

// Makes the mapping files and the manifest; with `write` false, only checks that they
// can be made.
bool describe(const RenderJob& job, const std::vector<FileJob>& files,
              const std::vector<KitEntry>& written, const std::vector<bool>& tracksKeys,
              std::ostream& report, bool write, std::vector<std::filesystem::path>& made,
              std::string& error) {
    const std::string software = std::string(toolName) + " " + versionString;
    const std::vector<std::size_t> firsts = firstOfEachSound(files);
    for (std::size_t s = 0; s < firsts.size(); ++s) {
        const std::size_t begin = firsts[s];
        const std::size_t end = s + 1 < firsts.size() ? firsts[s + 1] : files.size();
        SamplerKit kit;
        kit.name = files[begin].fields.preset.empty() ? files[begin].fields.name
                                                      : files[begin].fields.preset;
        kit.files.assign(written.begin() + static_cast<std::ptrdiff_t>(begin),
                         written.begin() + static_cast<std::ptrdiff_t>(end));
        kit.tracksKeys = tracksKeys[static_cast<std::size_t>(files[begin].group)];
        kit.software = software;
        const auto writeOne = [&](const char* extension, auto makeText) {
            const std::filesystem::path target = soundFile(files[begin], extension);
            kit.folder = target.parent_path();
            std::string problem;
            const std::string text = makeText(kit, problem);
            if (text.empty()) {
                error = printable(target.string()) + ": " + problem;
                return false;
            }
            if (!write) return true;
            if (!writeText(target, text, error)) return false;
            made.push_back(target);
            report << target.string() << ": " << kit.files.size()
                   << (kit.files.size() == 1 ? " file mapped\n" : " files mapped\n");
            return true;
        };
        if (job.kit.sfz && !writeOne(".sfz", sfzText)) return false;
        if (job.kit.dspreset && !writeOne(".dspreset", dsPresetText)) return false;
    }
    if (write && !job.kit.manifest.empty()) {
        const ManifestHeader header{toolName,     versionString,
                                    job.rate,     formatName(job.format),
                                    job.channels, fileExtension(job.fileType) + 1};
        if (!writeText(job.kit.manifest,
                       manifestText(header, written, job.kit.manifest.parent_path()), error)) {
            return false;
        }
        made.push_back(job.kit.manifest);
        report << job.kit.manifest.string() << ": " << written.size()
               << (written.size() == 1 ? " file listed\n" : " files listed\n");
    }
    report.flush();
    return true;
}

}  // namespace

std::string kitFilesProblem(const RenderJob& job, const std::vector<FileJob>& files) {
    if (!job.kit.sfz && !job.kit.dspreset) return {};
    std::vector<KitEntry> planned;
    for (const FileJob& file : files) {
        KitEntry entry;
        entry.file = file.output;
        entry.group = file.group;
        entry.velocity = file.velocity.value_or(job.hits.front().velocity);
        entry.note = file.note.value_or(job.hits.front().note);
        planned.push_back(entry);
    }
    std::ostringstream ignored;
    std::vector<std::filesystem::path> none;
    std::string error;
    const std::vector<bool> tracks(files.empty() ? 0 : files.back().group + 1, false);
    return describe(job, files, planned, tracks, ignored, false, none, error) ? std::string()
                                                                              : error;
}

std::vector<std::filesystem::path> kitFileTargets(const RenderJob& job,
                                                  const std::vector<FileJob>& files) {
    std::vector<std::filesystem::path> targets;
    for (const std::size_t first : firstOfEachSound(files)) {
        if (job.kit.sfz) targets.push_back(soundFile(files[first], ".sfz"));
        if (job.kit.dspreset) targets.push_back(soundFile(files[first], ".dspreset"));
    }
    if (!job.kit.manifest.empty()) targets.push_back(job.kit.manifest);
    return targets;
}

bool writeKitFiles(const RenderJob& job, const std::vector<FileJob>& files,
                   const std::vector<KitEntry>& written, const std::vector<bool>& tracksKeys,
                   std::ostream& report, std::vector<std::filesystem::path>& made,
                   std::string& error) {
    return describe(job, files, written, tracksKeys, report, true, made, error);
}

}  // namespace tarrabel
