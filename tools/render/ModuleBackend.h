// Renders through the plug-in module itself, loaded and driven by the project's
// host as a DAW would: the processor set up at the rate and activated before the
// first sample, factory presets loaded through the edit controller, and every
// value and note-on delivered as a parameter point or event. The tool's main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Plugin/Parameters.h"
#include "RenderJob.h"
#include "Schedule.h"

namespace tarrabel {

class ModuleBackend;

struct ModuleSetup {
    std::filesystem::path bundle;
    int rate = defaultRate;
    int block = defaultBlock;
    SampleFormat format = SampleFormat::f32;  // f32 renders 32-bit samples, the rest 64-bit
    std::optional<int> factoryPreset;         // 0..19, loaded before the first sample
};

// Null with a one-line `error` if the module cannot be loaded or set up.
std::unique_ptr<ModuleBackend> makeModuleBackend(const ModuleSetup& setup, std::string& error);

class ModuleBackend {
public:
    ~ModuleBackend();
    ModuleBackend(const ModuleBackend&) = delete;
    ModuleBackend& operator=(const ModuleBackend&) = delete;

    // Queues the events at their samples; at one sample, in the order given.
    void queue(const std::vector<ScheduledEvent>& events);
    // The next `frames` samples of both channels, continuing where the last call stopped.
    bool render(std::size_t frames, double* left, double* right, std::string& error);

    // The sound as the controller holds it: after a factory preset, that preset's
    // values (0..46; 47..50 at their defaults). Needs a factory preset in the setup.
    std::optional<SoundValues> controllerSound() const;

    struct Parts;

private:
    ModuleBackend(std::unique_ptr<Parts> parts, int block);
    friend std::unique_ptr<ModuleBackend> makeModuleBackend(const ModuleSetup&, std::string&);

    std::unique_ptr<Parts> parts;
    int block;
};

}  // namespace tarrabel
