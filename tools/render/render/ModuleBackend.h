// Renders through the plug-in module itself, driven by the project's host as a DAW
// drives it when it opens a project: the processor is given its component state
// before it is set up and activated, so every smoothed gain starts on its value; a
// factory preset is loaded through the edit controller first and the sound it leaves
// is handed over the same way. Hits and points then arrive as events and parameter
// points. The tool's main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "options/RenderJob.h"
#include "render/Schedule.h"

namespace tarrabel {

class Module;

// The plug-in module, loaded once for every render of a run. Null with a one-line
// `error` (naming the binary) when it cannot be loaded.
std::shared_ptr<Module> loadModule(const std::filesystem::path& bundle, std::string& error);

// The sound the processor starts from.
struct StartingSound {
    std::optional<int> factoryPreset;    // 0..19, loaded through the controller
    SoundValues base = defaultSound();   // without a factory preset: a user preset's sound
    std::vector<ParamSetting> settings;  // then these, where the state carries them
};

struct ModuleSetup {
    int rate = defaultRate;
    int block = defaultBlock;
    SampleFormat format = SampleFormat::f32;  // f32 renders 32-bit samples, the rest 64-bit
    StartingSound sound;
};

class ModuleBackend {
public:
    // Null with a one-line `error` if the processor or controller cannot be made or set up.
    static std::unique_ptr<ModuleBackend> create(const std::shared_ptr<Module>& module,
                                                 const ModuleSetup& setup, std::string& error);
    ~ModuleBackend();
    ModuleBackend(const ModuleBackend&) = delete;
    ModuleBackend& operator=(const ModuleBackend&) = delete;

    // The state the processor was given: 0..46 and 50 as set up, 47..49 at their defaults.
    const SoundValues& sound() const { return startSound; }
    // The processor's own tail, in samples at the render's rate.
    std::int64_t tailSamples() const;

    // Queues the events at their samples; at one sample, in the order given.
    void queue(const std::vector<ScheduledEvent>& events);
    // The next `frames` samples of both channels, continuing where the last call stopped.
    bool render(std::size_t frames, double* left, double* right, std::string& error);

    struct Parts;

private:
    ModuleBackend(std::unique_ptr<Parts> parts, int block, const SoundValues& sound);

    std::unique_ptr<Parts> parts;
    int block;
    SoundValues startSound;
};

}  // namespace tarrabel
