#include "ModuleBackend.h"

#include <algorithm>

#include "HostController.h"
#include "Module.h"
#include "PluginInstance.h"

namespace tarrabel {

struct ModuleBackend::Parts {
    std::shared_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<HostController> controller;  // only for factory presets
};

namespace {

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

std::unique_ptr<ModuleBackend> makeModuleBackend(const ModuleSetup& setup, std::string& error) {
    auto parts = std::make_unique<ModuleBackend::Parts>();
    std::string message;
    const auto failed = [&](const std::string& what) {
        error = "cannot " + what + " " + setup.bundle.string() + ": " + oneLine(message);
        return nullptr;
    };
    parts->module = Module::load(setup.bundle, message);
    if (!parts->module) {
        return failed("load the plug-in module");
    }
    parts->instance = PluginInstance::create(parts->module, message);
    if (!parts->instance) {
        return failed("create the processor of");
    }
    const auto sampleSize =
        setup.format == SampleFormat::f32 ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64;
    if (!parts->instance->setup(setup.rate, setup.block, sampleSize, message)) {
        return failed("set up the processor of");
    }
    if (setup.factoryPreset) {
        parts->controller = HostController::create(parts->module, *parts->instance, message);
        if (!parts->controller) {
            return failed("create the controller of");
        }
        // Its edits reach the processor at the start of the first block, before
        // anything queued afterwards for the same sample.
        if (!parts->controller->loadFactoryPreset(*setup.factoryPreset, message)) {
            return failed("load the factory preset into");
        }
    }
    return std::unique_ptr<ModuleBackend>(new ModuleBackend(std::move(parts), setup.block));
}

ModuleBackend::ModuleBackend(std::unique_ptr<Parts> parts, int block)
    : parts(std::move(parts)), block(block) {}

ModuleBackend::~ModuleBackend() {
    // The controller before the processor it belongs to, both before the module.
    parts->controller.reset();
    parts->instance.reset();
}

void ModuleBackend::queue(const std::vector<ScheduledEvent>& events) {
    for (const ScheduledEvent& e : events) {
        if (e.kind == ScheduledEvent::Kind::point) {
            parts->instance->addParameterPoint(e.sample, e.index, e.value);
        } else {
            parts->instance->addNoteOn(e.sample, static_cast<Steinberg::int16>(e.note),
                                       e.velocity);
        }
    }
}

bool ModuleBackend::render(std::size_t frames, double* left, double* right, std::string& error) {
    std::string message;
    if (!parts->instance->render(frames, static_cast<std::size_t>(block), left, right, message)) {
        error = "rendering failed: " + oneLine(message);
        return false;
    }
    return true;
}

std::optional<SoundValues> ModuleBackend::controllerSound() const {
    if (!parts->controller) {
        return std::nullopt;
    }
    SoundValues sound = defaultSound();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        sound[i] = parts->controller->controller()->getParamNormalized(i);
    }
    return sound;
}

}  // namespace tarrabel
