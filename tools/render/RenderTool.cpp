#include "RenderTool.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "Module.h"
#include "ModuleBackend.h"
#include "ModulePath.h"
#include "OutputChecks.h"
#include "Plugin/Core/FactoryPresets.h"
#include "Render.h"
#include "Schedule.h"
#include "UserPresets/PresetFiles.h"
#include "UserPresets/PresetFolder.h"

namespace tarrabel {
namespace {

// One WAV file of the run.
struct FileJob {
    std::filesystem::path output;
    std::optional<int> factoryPreset;  // 0..19
    std::optional<double> velocity;    // every hit at this velocity
};

// `path` with " v" and the velocity before its extension.
std::filesystem::path withVelocity(const std::filesystem::path& path, double velocity) {
    std::filesystem::path named = path.parent_path() / path.stem();
    named += " v" + shortestText(velocity);
    named += path.extension();
    return named;
}

std::string displayName(const std::filesystem::path& output) {
    return toStandardOutput(output) ? std::string("standard output") : output.string();
}

// "kick.wav: 0.812 s, peak -3.02 dBFS"
std::string fileLine(const std::filesystem::path& output, const WrittenFile& written, int rate) {
    char line[64];
    const double seconds = static_cast<double>(written.frames) / rate;
    if (written.peak > 0.0) {
        std::snprintf(line, sizeof line, ": %.3f s, peak %.2f dBFS", seconds,
                      20.0 * std::log10(written.peak));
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
        const std::vector<FileJob> files = fileJobs();
        if (!checkOutputs(files, error)) {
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
        return true;
    }

    // The first file's sound, or the one to save (refused here if its name is), and the
    // processor's tail.
    bool probe(const std::vector<FileJob>& files, std::string& error) {
        const auto renderer = backend(
            files.empty() ? FileJob{{}, startPreset(), std::nullopt} : files.front(), error);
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

    // The files in order; the first one's render runs `beforeFirstCommit` before it is put
    // in place. A failure says which files were written before it.
    bool renderAll(const std::vector<FileJob>& files, const CommitStep& beforeFirstCommit,
                   std::string& error) {
        std::vector<std::filesystem::path> written;
        for (const FileJob& file : files) {
            if (!renderFile(file, error, written.empty() ? beforeFirstCommit : CommitStep{})) {
                if (!written.empty()) {
                    error += "; written before it: " + std::to_string(written.size()) +
                             (written.size() == 1 ? " file, " : " files, ") +
                             written.front().string() +
                             (written.size() == 1 ? "" : " to " + written.back().string());
                }
                return false;
            }
            written.push_back(file.output);
        }
        return true;
    }

    std::optional<int> startPreset() const {
        return job.preset ? std::optional<int>(*job.preset - 1) : std::nullopt;
    }

    std::vector<FileJob> fileJobs() const {
        std::vector<FileJob> files;
        const auto add = [&](const std::filesystem::path& output, std::optional<int> preset) {
            if (job.velocities.empty()) {
                files.push_back({output, preset, std::nullopt});
            }
            for (const double v : job.velocities) {
                files.push_back({withVelocity(output, v), preset, v});
            }
        };
        if (!job.output.empty()) {
            add(job.output, startPreset());
        }
        if (!job.allPresetsFolder.empty()) {
            for (int k = 0; k < factoryPresetCount; ++k) {
                const std::string name = presets()[static_cast<std::size_t>(k)].name;
                add(job.allPresetsFolder / (name + ".wav"), k);
            }
        }
        return files;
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

    bool renderFile(const FileJob& file, std::string& error, const CommitStep& beforeCommit) {
        RenderJob played = job;
        if (file.velocity) {
            for (Hit& h : played.hits) h.velocity = static_cast<float>(*file.velocity);
        }
        RenderSpec spec;
        spec.format = {job.rate, job.format, job.channels, job.dither};
        spec.block = job.block;
        spec.normalizeDb = job.normalizeDb;
        spec.silenceReason =
            "nothing of the sound reaches the output (see the levels in --list-params)";
        if (job.length) {
            spec.frames = framesIn(*job.length, job.rate);
        } else {
            const std::int64_t last = lastSoundingSample(played);
            spec.frames = last + tail;
            spec.quietFrom = last;
        }
        if (static_cast<double>(spec.frames) * job.channels * bytesPerSample(job.format) >
            maxWavDataBytes) {
            error = displayName(file.output) + ": the render would not fit in a WAV file";
            return false;
        }
        const std::vector<ScheduledEvent> events = schedule(played, spec.frames);
        const SourceMaker makeSource = [&](std::string& failure) -> SampleSource {
            std::shared_ptr<ModuleBackend> renderer = backend(file, failure);
            if (!renderer) return {};
            renderer->queue(events);
            return [renderer](std::size_t frames, double* left, double* right, std::string& e) {
                return renderer->render(frames, left, right, e);
            };
        };
        WrittenFile written;
        if (!renderToFile(spec, makeSource, file.output, written, error, beforeCommit)) {
            return false;
        }
        reportLine(fileLine(file.output, written, job.rate));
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
    UserPreset saved;
    std::int64_t tail = 0;
    bool moduleReported = false;
};

}  // namespace

bool runRenderJob(const RenderJob& job, std::ostream& report, std::string& error) {
    return ToolRun(job, report).run(error);
}

}  // namespace tarrabel
