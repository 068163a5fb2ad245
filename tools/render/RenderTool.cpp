#include "RenderTool.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "Module.h"
#include "ProjectVersion.h"
#include "UserPresets/PresetFiles.h"
#include "UserPresets/PresetFolder.h"
#include "kit/KitFiles.h"
#include "kit/KitPlan.h"
#include "loudness/Levels.h"
#include "options/RenderOptions.h"
#include "output/OutputChecks.h"
#include "render/ModuleBackend.h"
#include "render/ModulePath.h"
#include "render/Render.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

std::string displayName(const std::filesystem::path& output) {
    return toStandardOutput(output) ? std::string("standard output") : output.string();
}

// "kick.wav: 0.812 s, peak -3.02 dBFS" (", -14.00 LUFS" with `showLoudness`)
std::string fileLine(const std::filesystem::path& output, const WrittenFile& written, int rate,
                     bool showLoudness) {
    char line[64];
    const double seconds = static_cast<double>(written.frames) / rate;
    if (written.peak > 0.0) {
        std::snprintf(line, sizeof line, ": %.3f s, peak %.2f dBFS", seconds,
                      20.0 * std::log10(written.peak));
        if (showLoudness && written.loudness) {
            const std::size_t used = std::strlen(line);
            std::snprintf(line + used, sizeof line - used, ", %.2f LUFS", *written.loudness);
        }
    } else {
        std::snprintf(line, sizeof line, ": %.3f s, silent", seconds);
    }
    return displayName(output) + line;
}

class ToolRun {
public:
    ToolRun(const RenderJob& job, std::ostream& report)
        : job(job),
          report(report),
          presetTarget(job.savePreset.empty() ? job.savePreset : presetSavePath(job.savePreset)),
          bundle(job.module.empty() ? defaultModulePath(executablePath(), systemModuleFolders())
                                    : std::filesystem::absolute(job.module)) {}

    bool run(std::string& error) {
        if (bundle.empty()) {
            error = "no Tarrabel.vst3 installed with the tool (looked for";
            for (const auto& place : moduleCandidates(executablePath(), systemModuleFolders())) {
                error += ' ';
                error += place.string();
            }
            error += "); give --module PATH";
            return false;
        }
        if (!readPresetFile(error)) {
            return false;
        }
        const std::vector<FileJob> files = planFiles(job, soundName(), error);
        if (!error.empty() || !checkOutputs(files, error)) {
            return false;
        }
        module = loadModule(bundle, error);
        if (!module || !probe(files, error)) {
            return false;
        }
        // With -o the preset is written just before the first render is put in place,
        // so a failed save leaves no render behind either.
        const CommitStep savePreset = [&](std::string& failure) {
            std::string message;
            if (!makeUserPresetFolder(message) || !writePresetFile(presetTarget, saved, message)) {
                failure = "--save-preset " + presetTarget.string() + ": " + message;
                return false;
            }
            reportLine(presetTarget.string() + ": preset '" + shortened(saved.name) + "'");
            return true;
        };
        if (!makeKitFolder(error)) {
            return false;
        }
        if (files.empty()) {
            return job.savePreset.empty() || savePreset(error);
        }
        return renderAll(files, job.savePreset.empty() ? CommitStep{} : savePreset, error);
    }

private:
    bool readPresetFile(std::string& error) {
        if (job.presetFile.empty()) {
            return true;
        }
        UserPreset preset;
        std::string message;
        if (!tarrabel::readPresetFile(job.presetFile, preset, message)) {
            error = "--preset-file " + job.presetFile.string() + ": " + message;
            return false;
        }
        fileSound = preset.values;
        fileSoundName = preset.name;
        return true;
    }

    // The first file's sound, or the one to save (refused here if its name is), and the
    // processor's tail.
    bool probe(const std::vector<FileJob>& files, std::string& error) {
        const auto renderer =
            backend(files.empty() ? FileJob{{}, startPreset(), std::nullopt, std::nullopt, 0, {}}
                                  : files.front(),
                    error);
        if (!renderer) {
            return false;
        }
        tail = renderer->tailSamples();
        saved = {job.presetName, renderer->sound()};
        std::vector<std::uint8_t> bytes;
        std::string message;
        if (!job.savePreset.empty() && !encodePreset(saved, bytes, message)) {
            error = "--name '" + shortened(job.presetName) + "': " + message;
            return false;
        }
        return true;
    }

    // The user preset folder, made as the editor makes it when a preset is saved into it.
    bool isInMissingUserFolder() const {
        std::filesystem::path folder;
        std::string ignored;
        std::error_code failure;
        const auto parent =
            std::filesystem::absolute(presetTarget).lexically_normal().parent_path();
        return userPresetFolder(folder, ignored) && parent == folder.lexically_normal() &&
               !std::filesystem::exists(parent, failure);
    }

    bool makeUserPresetFolder(std::string& error) const {
        std::filesystem::path folder;
        return !isInMissingUserFolder() || createUserPresetFolder(folder, error);
    }

    // Made only once the module has loaded, so a bad module leaves nothing.
    bool makeKitFolder(std::string& error) const {
        if (job.allPresetsFolder.empty()) {
            return true;
        }
        std::error_code failure;
        std::filesystem::create_directories(job.allPresetsFolder, failure);
        if (failure) {
            error = "--all-presets " + job.allPresetsFolder.string() +
                    ": cannot make the folder: " + failure.message();
            return false;
        }
        return true;
    }

    // The files in order, sound by sound; the first one's render runs `beforeFirstCommit`
    // before it is put in place. A failure says which files were written before it.
    bool renderAll(const std::vector<FileJob>& files, const CommitStep& beforeFirstCommit,
                   std::string& error) {
        std::vector<KitEntry> written;
        std::vector<bool> tracksKeys;
        std::vector<std::string> untracked;
        for (std::size_t begin = 0; begin < files.size();) {
            std::size_t end = begin;
            while (end < files.size() && files[end].group == files[begin].group) ++end;
            const std::vector<FileJob> sound(files.begin() + static_cast<std::ptrdiff_t>(begin),
                                             files.begin() + static_cast<std::ptrdiff_t>(end));
            begin = end;
            bool tracks = false;
            std::optional<double> gain;
            if (!probeSound(sound, tracks, gain, error)) return failedAfter(written, error);
            tracksKeys.push_back(tracks);
            if (!tracks && !job.kit.notes.empty()) untracked.push_back(sound.front().fields.name);
            for (const FileJob& file : sound) {
                KitEntry entry;
                if (!renderFile(file, gain, entry, error,
                                written.empty() ? beforeFirstCommit : CommitStep{})) {
                    return failedAfter(written, error);
                }
                written.push_back(std::move(entry));
            }
        }
        warnIdenticalNotes(untracked, tracksKeys.size());
        return job.kit.manifest.empty() && !job.kit.sfz && !job.kit.dspreset
                   ? true
                   : writeKitFiles(job, files, written, tracksKeys, report, error) ||
                         failedAfter(written, error);
    }

    static bool failedAfter(const std::vector<KitEntry>& written, std::string& error) {
        if (!written.empty()) {
            error += "; written before it: " + std::to_string(written.size()) +
                     (written.size() == 1 ? " file, " : " files, ") +
                     written.front().file.string() +
                     (written.size() == 1 ? "" : " to " + written.back().file.string());
        }
        return false;
    }

    // Whether the sound follows the keys (MIDI tuning on) and, where its files are
    // levelled together, their one gain from a first pass over each.
    bool probeSound(const std::vector<FileJob>& sound, bool& tracks, std::optional<double>& gain,
                    std::string& error) {
        const auto renderer = backend(sound.front(), error);
        if (!renderer) return false;
        tracks = renderer->sound()[midiTuningIndex] >= 0.5;
        const LevelTarget level = levelTarget();
        if (!level.any() || job.kit.normalizeEach || sound.size() < 2) return true;
        std::vector<RenderMeasure> measures;
        for (const FileJob& file : sound) {
            RenderMeasure measured;
            if (!measureRender(fileSpec(file), sourceMaker(file), measured, error)) return false;
            measures.push_back(measured);
        }
        double common = 1.0;
        const std::string what = "the files of " + sound.front().fields.name;
        if (!levelGain(level, job.format, measures, what, common, error)) return false;
        gain = common;
        return true;
    }

    void warnIdenticalNotes(const std::vector<std::string>& untracked, std::size_t sounds) const {
        if (untracked.empty()) return;
        std::string notes;
        for (const int n : job.kit.notes) {
            if (!notes.empty()) notes += ',';
            notes += std::to_string(n);
        }
        std::string which = "the sound";
        if (sounds > 1 && untracked.size() == sounds) {
            which = "every sound";
        } else if (sounds > 1) {
            which = std::to_string(untracked.size());
            which.append(" of the ").append(std::to_string(sounds)).append(" sounds (");
            which.append(untracked.front()).append(untracked.size() > 1 ? ", ...)" : ")");
        }
        std::cerr << "tarrabel-render: MIDI tuning is off in " << which << ", so --notes " << notes
                  << " give identical files (--set 46=1 turns it on)\n";
    }

    LevelTarget levelTarget() const { return {job.normalizeDb, job.kit.loudness}; }

    std::optional<int> startPreset() const {
        return job.preset ? std::optional<int>(*job.preset - 1) : std::nullopt;
    }

    // The name of the sound of -o: its factory or user preset's.
    std::string soundName() const {
        if (job.preset) return presets()[static_cast<std::size_t>(*job.preset - 1)].name;
        return fileSoundName;
    }

    bool checkOutputs(const std::vector<FileJob>& files, std::string& error) const {
        std::vector<RunInput> inputs;
        if (!job.presetFile.empty()) {
            inputs.push_back({job.presetFile, "the preset file given to --preset-file"});
        }
        std::error_code ignored;
        inputs.push_back(
            {std::filesystem::is_directory(bundle, ignored) ? bundleBinary(bundle) : bundle,
             "the plug-in module's binary"});
        const std::string fileOption = job.output.empty() ? "--all-presets" : "-o";
        const Replaces replaces = job.force ? Replaces::anyFile : Replaces::wavFiles;
        error = kitFilesProblem(job, files);
        if (!error.empty()) return false;
        for (const std::filesystem::path& described : kitFileTargets(job, files)) {
            const char* option = described == job.kit.manifest     ? "--manifest"
                                 : described.extension() == ".sfz" ? "--sfz"
                                                                   : "--dspreset";
            // A description file of an earlier run may be replaced; anything else only
            // with --force.
            std::error_code failure;
            const bool ofItsKind =
                described.extension() ==
                (option == std::string("--manifest") ? ".json" : described.extension().string());
            const bool earlier = std::filesystem::is_regular_file(described, failure) &&
                                 ofItsKind && described.extension() != "";
            error = outputProblem(option, described, inputs,
                                  job.force || earlier ? Replaces::anyFile : Replaces::wavFiles);
            if (!error.empty()) return false;
            for (const FileJob& file : files) {
                if (sameFile(file.output, described)) {
                    error = std::string(option) + " " + described.string() +
                            " names a WAV file of the run";
                    return false;
                }
            }
        }
        for (const FileJob& file : files) {
            error = outputProblem(fileOption, file.output, inputs, replaces);
            if (!error.empty()) return false;
            if (!job.savePreset.empty() && !toStandardOutput(file.output) &&
                sameFile(file.output, presetTarget)) {
                error = "-o and --save-preset name the same file";
                return false;
            }
        }
        if (!job.savePreset.empty()) {
            // A name given without extension may be a folder's, which is no preset.
            error = outputProblem("--save-preset", job.savePreset, inputs);
            if (error.empty()) error = outputProblem("--save-preset", presetTarget, inputs);
            if (!error.empty()) return false;
            const auto folder = presetTarget.parent_path();
            std::error_code failure;
            if (!folder.empty() && !std::filesystem::is_directory(folder, failure) &&
                !isInMissingUserFolder()) {
                error = "--save-preset " + presetTarget.string() + ": the folder " +
                        folder.string() + " does not exist";
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<ModuleBackend> backend(const FileJob& file, std::string& error) const {
        ModuleSetup setup;
        setup.rate = job.rate;
        setup.block = job.block;
        setup.format = job.format;
        setup.sound.factoryPreset = file.factoryPreset;
        setup.sound.base = fileSound.value_or(defaultSound());
        setup.sound.settings = job.settings;
        return ModuleBackend::create(module, setup, error);
    }

    // The job as one file plays it: every hit at its velocity and note, if it has them.
    RenderJob playedBy(const FileJob& file) const {
        RenderJob played = job;
        for (Hit& h : played.hits) {
            if (file.velocity) h.velocity = static_cast<float>(*file.velocity);
            if (file.note) h.note = *file.note;
        }
        return played;
    }

    RenderSpec fileSpec(const FileJob& file) const {
        const RenderJob played = playedBy(file);
        RenderSpec spec;
        spec.format = {job.rate, job.format, job.channels, job.dither};
        spec.block = job.block;
        spec.level = levelTarget();
        spec.tags = {file.fields.note, file.fields.preset,
                     std::string(toolName) + " " + versionString};
        spec.silenceReason =
            "nothing of the sound reaches the output (see the levels in --list-params)";
        if (job.length) {
            spec.frames = framesIn(*job.length, job.rate);
        } else {
            const std::int64_t last = lastSoundingSample(played);
            spec.frames = last + tail;
            spec.quietFrom = last;
        }
        return spec;
    }

    SourceMaker sourceMaker(const FileJob& file) const {
        const RenderSpec spec = fileSpec(file);
        const std::vector<ScheduledEvent> events = schedule(playedBy(file), spec.frames);
        return [this, file, events](std::string& failure) -> SampleSource {
            std::shared_ptr<ModuleBackend> renderer = backend(file, failure);
            if (!renderer) return {};
            renderer->queue(events);
            return [renderer](std::size_t frames, double* left, double* right, std::string& e) {
                return renderer->render(frames, left, right, e);
            };
        };
    }

    bool renderFile(const FileJob& file, const std::optional<double>& gain, KitEntry& entry,
                    std::string& error, const CommitStep& beforeCommit) {
        RenderSpec spec = fileSpec(file);
        spec.gain = gain;
        if (static_cast<double>(spec.frames) * job.channels * bytesPerSample(job.format) >
            maxWavDataBytes) {
            error = displayName(file.output) + ": the render would not fit in a WAV file";
            return false;
        }
        WrittenFile written;
        if (!renderToFile(spec, sourceMaker(file), file.output, written, error, beforeCommit)) {
            return false;
        }
        reportLine(fileLine(file.output, written, job.rate, job.kit.loudness.has_value()));
        entry.file = file.output;
        entry.preset = file.fields.preset.empty() ? file.fields.name : file.fields.preset;
        entry.presetNumber = file.fields.number;
        entry.group = file.group;
        entry.velocity = file.velocity.value_or(job.hits.front().velocity);
        entry.note = file.note.value_or(job.hits.front().note);
        entry.frames = written.frames;
        entry.seconds = static_cast<double>(written.frames) / job.rate;
        entry.peak = written.peak;
        entry.loudness = written.loudness;
        return true;
    }

    // Each thing written gets a line; the first is preceded by the bundle that made it.
    void reportLine(const std::string& line) {
        if (!moduleReported) {
            report << "plug-in: " << bundle.lexically_normal().string() << '\n';
            moduleReported = true;
        }
        report << line << '\n';
        report.flush();
    }

    const RenderJob& job;
    std::ostream& report;
    const std::filesystem::path presetTarget;
    const std::filesystem::path bundle;
    std::shared_ptr<Module> module;
    std::optional<SoundValues> fileSound;
    std::string fileSoundName;  // the user preset's stored name
    UserPreset saved;
    std::int64_t tail = 0;
    bool moduleReported = false;
};

}  // namespace

bool runRenderJob(const RenderJob& job, std::ostream& report, std::string& error) {
    return ToolRun(job, report).run(error);
}

}  // namespace tarrabel
