#include "RenderTool.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "ModuleBackend.h"
#include "ModulePath.h"
#include "Plugin/FactoryPresets.h"
#include "Render.h"
#include "Schedule.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel {
namespace {

// The job with `sound` (parameters 0..46) put in front of its own settings, as the
// controller pushes a loaded user preset; the command line's settings come after.
RenderJob startingFrom(const RenderJob& job, const SoundValues& sound) {
    RenderJob started = job;
    started.settings.clear();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        started.settings.push_back({i, sound[i]});
    }
    started.settings.insert(started.settings.end(), job.settings.begin(), job.settings.end());
    return started;
}

class ToolRun {
public:
    explicit ToolRun(const RenderJob& job)
        : job(job),
          bundle(job.module.empty() ? defaultModulePath(executablePath(), TARRABEL_BUILT_BUNDLE)
                                    : job.module) {}

    bool run(std::string& error) {
        if (!job.presetFile.empty()) {
            UserPreset preset;
            std::string message;
            if (!readPresetFile(job.presetFile, preset, message)) {
                error = job.presetFile.string() + ": " + message;
                return false;
            }
            fileSound = preset.values;
        }
        const std::optional<int> preset =
            job.preset ? std::optional<int>(*job.preset - 1) : std::nullopt;
        // A preset that cannot be encoded (a bad name) fails before anything is
        // rendered; the file itself is written last.
        UserPreset saved;
        if (!job.savePreset.empty() && !presetToSave(preset, saved, error)) {
            return false;
        }
        // With -o the preset is written just before the render is put in place, so a
        // failed save leaves no render behind either.
        const CommitStep savePreset = [&](std::string& failure) {
            std::string message;
            if (writePresetFile(job.savePreset, saved, message)) return true;
            failure = job.savePreset.string() + ": " + message;
            return false;
        };
        const bool saveWithRender = !job.savePreset.empty() && !job.output.empty();
        if (!job.output.empty() &&
            !renderOne(preset, job.output, error, saveWithRender ? savePreset : CommitStep{})) {
            return false;
        }
        if (!job.allPresetsFolder.empty() && !renderAllPresets(error)) {
            return false;
        }
        return job.savePreset.empty() || saveWithRender || savePreset(error);
    }

private:
    std::unique_ptr<ModuleBackend> backend(std::optional<int> preset, std::string& error) const {
        return makeModuleBackend({bundle, job.rate, job.block, job.format, preset}, error);
    }

    bool renderOne(std::optional<int> preset, const std::filesystem::path& output,
                   std::string& error, const CommitStep& beforeCommit) const {
        const auto renderer = backend(preset, error);
        return renderer && renderWith(*renderer, output, error, beforeCommit);
    }

    bool renderWith(ModuleBackend& renderer, const std::filesystem::path& output,
                    std::string& error, const CommitStep& beforeCommit = {}) const {
        const RenderJob& started = fileSound ? startingFrom(job, *fileSound) : job;
        renderer.queue(schedule(started, frameCount(started)));
        return renderToFile(
            started,
            [&renderer](std::size_t frames, double* left, double* right, std::string& failure) {
                return renderer.render(frames, left, right, failure);
            },
            output, error, beforeCommit);
    }

    bool renderAllPresets(std::string& error) const {
        for (int k = 0; k < factoryPresetCount; ++k) {
            const auto renderer = backend(k, error);
            if (!renderer) {
                return false;
            }
            // Made only once the module has loaded, so a bad module leaves nothing.
            std::error_code failure;
            std::filesystem::create_directories(job.allPresetsFolder, failure);
            if (failure) {
                error = "cannot make the folder " + job.allPresetsFolder.string() + ": " +
                        failure.message();
                return false;
            }
            const std::string name = presets()[static_cast<std::size_t>(k)].name;
            if (!renderWith(*renderer, job.allPresetsFolder / (name + ".wav"), error)) {
                return false;
            }
        }
        return true;
    }

    // The sound a user would have after loading the preset (through the controller)
    // or the preset file, and then typing the settings in.
    bool presetToSave(std::optional<int> preset, UserPreset& saved, std::string& error) const {
        saved = {job.presetName, fileSound.value_or(defaultSound())};
        if (preset) {
            const auto renderer = backend(preset, error);
            if (!renderer) {
                return false;
            }
            saved.values = *renderer->controllerSound();
        }
        for (const ParamSetting& s : job.settings) {
            saved.values[s.index] = s.value;
        }
        std::vector<std::uint8_t> bytes;
        std::string message;
        if (!encodePreset(saved, bytes, message)) {
            error = job.savePreset.string() + ": " + message;
            return false;
        }
        return true;
    }

    const RenderJob& job;
    const std::filesystem::path bundle;
    std::optional<SoundValues> fileSound;
};

}  // namespace

bool runRenderJob(const RenderJob& job, std::string& error) { return ToolRun(job).run(error); }

}  // namespace tarrabel
