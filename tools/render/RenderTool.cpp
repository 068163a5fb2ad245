#include "RenderTool.h"

#include <optional>
#include <system_error>

#include "EngineBackend.h"
#include "Plugin/FactoryPresets.h"
#include "Render.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel {
namespace {

// The job with `sound` (parameters 0..46) put in front of its own settings, so
// the settings given on the command line win.
RenderJob startingFrom(const RenderJob& job, const SoundValues& sound) {
    RenderJob started = job;
    started.settings.clear();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        started.settings.push_back({i, sound[i]});
    }
    started.settings.insert(started.settings.end(), job.settings.begin(), job.settings.end());
    return started;
}

bool renderOne(const RenderJob& job, const std::optional<SoundValues>& sound,
               const std::filesystem::path& output, std::string& error) {
    const RenderJob started = sound ? startingFrom(job, *sound) : job;
    const auto backend = makeEngineBackend(job.rate, job.format);
    return renderToFile(started, *backend, output, error);
}

bool renderAllPresets(const RenderJob& job, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(job.allPresetsFolder, failure);
    if (failure) {
        error =
            "cannot make the folder " + job.allPresetsFolder.string() + ": " + failure.message();
        return false;
    }
    for (const FactoryPreset& preset : presets()) {
        const auto output = job.allPresetsFolder / (std::string(preset.name) + ".wav");
        if (!renderOne(job, preset.values, output, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool runRenderJob(const RenderJob& job, std::string& error) {
    std::optional<SoundValues> sound;
    if (job.preset) {
        sound = presets()[static_cast<std::size_t>(*job.preset - 1)].values;
    }
    if (!job.presetFile.empty()) {
        UserPreset preset;
        std::string message;
        if (!readPresetFile(job.presetFile, preset, message)) {
            error = job.presetFile.string() + ": " + message;
            return false;
        }
        sound = preset.values;
    }
    if (!job.savePreset.empty()) {
        UserPreset preset{job.presetName, sound.value_or(defaultSound())};
        for (const ParamSetting& s : job.settings) {
            preset.values[s.index] = s.value;
        }
        std::string message;
        if (!writePresetFile(job.savePreset, preset, message)) {
            error = job.savePreset.string() + ": " + message;
            return false;
        }
    }
    if (!job.output.empty() && !renderOne(job, sound, job.output, error)) {
        return false;
    }
    if (!job.allPresetsFolder.empty() && !renderAllPresets(job, error)) {
        return false;
    }
    return true;
}

}  // namespace tarrabel
