/*
 * Sets up a plug-in instance with a chosen sound and renders through it. create() settles the
 * parameter values first, from a base sound or a factory preset, then the settings, then defaults
 * for what the state does not carry. It hands them over as one state before setting the processor
 * up. After that, queue() supplies events and render() draws the audio.
 */
#include "render/ModuleBackend.h"

#include <algorithm>

#include "Core/ComponentState.h"
#include "HostController.h"
#include "Module.h"
#include "PluginInstance.h"

namespace tarrabel {

struct ModuleBackend::Parts {
    std::unique_ptr<PluginInstance> instance;
};

namespace {

// Messages from the host may span lines, while the errors given to callers are promised to be one
// line.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The factory preset's sound as the controller holds it after loading it, as the
// editor's preset menu loads it. The controller goes before the processor is set up.
bool factoryPresetSound(const std::shared_ptr<Module>& module, PluginInstance& instance, int preset,
                        SoundValues& sound, std::string& error) {
    // The controller lives only inside this function, so it is gone before create() goes on to set
    // up the processor. `error` first receives the host's message and is then wrapped in a fuller
    // one.
    const auto controller = HostController::create(module, instance, error);
    if (!controller) {
        error = "cannot create the controller: " + oneLine(error);
        return false;
    }
    if (!controller->loadFactoryPreset(preset, error)) {
        error = "cannot load the factory preset: " + oneLine(error);
        return false;
    }
    // Overwrites every value, so the base sound has no influence once a factory preset is loaded.
    // The index serves as the parameter's ID here.
    for (unsigned i = 0; i < paramCount; ++i) {
        sound[i] = controller->controller()->getParamNormalized(i);
    }
    // Its edits were queued for the processor; the state below carries them instead.
    instance.clearQueued();
    return true;
}

std::vector<std::uint8_t> componentState(const SoundValues& sound) {
    return componentStateBytes(sound);
}

}  // namespace

std::shared_ptr<Module> loadModule(const std::filesystem::path& bundle, std::string& error) {
    std::string message;
    auto module = Module::load(bundle, message);
    if (!module) {
        // The module's messages name the binary already.
        error = "cannot load the plug-in module: " + oneLine(message);
    }
    return module;
}

std::unique_ptr<ModuleBackend> ModuleBackend::create(const std::shared_ptr<Module>& module,
                                                     const ModuleSetup& setup, std::string& error) {
    auto parts = std::make_unique<Parts>();
    std::string message;
    // Reads `message` by reference, so it reports whatever the latest step left there; each step
    // has to fill it before this is called.
    const auto failed = [&](const std::string& what) {
        error = what + " of " + module->binaryPath().string() + ": " + oneLine(message);
        return nullptr;
    };
    parts->instance = PluginInstance::create(module, message);
    if (!parts->instance) {
        return failed("cannot create the processor");
    }
    SoundValues sound = setup.sound.base;
    if (setup.sound.factoryPreset &&
        !factoryPresetSound(module, *parts->instance, *setup.sound.factoryPreset, sound, message)) {
        // The message already says which step failed, so only the binary's path is added.
        error = message + " (" + module->binaryPath().string() + ")";
        return nullptr;
    }
    // Applied after the preset so that they override it; if an index occurs twice, the last value
    // wins. Settings the state does not carry are skipped here.
    for (const ParamSetting& s : setup.sound.settings) {
        if (carriedByState(s.index)) sound[s.index] = s.value;
    }
    const SoundValues defaults = defaultSound();
    // A preset or base sound may hold other values for these parameters. Since the state cannot
    // pass them on, they return to their defaults, and sound() then reports what the processor was
    // really given.
    for (unsigned i = 0; i < paramCount; ++i) {
        if (!carriedByState(i)) sound[i] = defaults[i];
    }
    // As a DAW opening a project: the state first, then set-up and activation, whose
    // reset puts every smoother on the state's values.
    if (parts->instance->setState(componentState(sound)) != Steinberg::kResultOk) {
        message = "the processor refused the state";
        return failed("cannot set the sound");
    }
    const auto sampleSize =
        setup.format == SampleFormat::f32 ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64;
    if (!parts->instance->setup(setup.rate, setup.block, sampleSize, message)) {
        return failed("cannot set up the processor");
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<ModuleBackend>(new ModuleBackend(std::move(parts), setup.block, sound));
}

// In the initialisers the name outside the parentheses is the member and the one inside is the
// parameter.
ModuleBackend::ModuleBackend(std::unique_ptr<Parts> parts, int block, const SoundValues& sound)
    : parts(std::move(parts)), block(block), startSound(sound) {}

// Defined here, where Parts is complete: a unique_ptr cannot delete a type that is only declared,
// as it is in the header.
ModuleBackend::~ModuleBackend() = default;

std::int64_t ModuleBackend::tailSamples() const {
    return parts->instance->processor()->getTailSamples();
}

void ModuleBackend::queue(const std::vector<ScheduledEvent>& events) {
    for (const ScheduledEvent& e : events) {
        if (e.kind == ScheduledEvent::Kind::point) {
            parts->instance->addParameterPoint(e.sample, e.index, e.value);
        } else {
            parts->instance->addNoteOn(e.sample, static_cast<Steinberg::int16>(e.note), e.velocity);
        }
    }
}

bool ModuleBackend::render(std::size_t frames, double* left, double* right, std::string& error) {
    std::string message;
    // The separate `message` leaves the caller's `error` untouched when rendering succeeds.
    if (!parts->instance->render(frames, static_cast<std::size_t>(block), left, right, message)) {
        error = "rendering failed: " + oneLine(message);
        return false;
    }
    return true;
}

}  // namespace tarrabel
