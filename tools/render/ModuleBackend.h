// Renders through the plug-in module itself, loaded and driven by the project's
// host as a DAW would: the processor set up at the rate and activated before the
// first sample, factory presets loaded through the edit controller, and every
// value and note-on delivered as a parameter point or event. The tool's main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Plugin/Parameters.h"
#include "RenderBackend.h"
#include "RenderJob.h"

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

class ModuleBackend final : public RenderBackend {
public:
    ~ModuleBackend() override;

    void addParameterPoint(std::int64_t sample, unsigned index, double value) override;
    void addNoteOn(std::int64_t sample, int note, float velocity) override;
    bool render(std::size_t frames, double* left, double* right, std::string& error) override;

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
