// The instances of a DAW session as the session benchmark and its profiling program make
// and play them: each with its own processor and controller, loaded through the project's
// host from the built module, the default kick every 500 ms, block by block in turn as a
// DAW's audio thread runs them. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostController.h"
#include "Module.h"
#include "PluginInstance.h"

namespace tarrabel {

constexpr int sessionBlockSize = 256;
constexpr double hitSpacing = 0.5;  // s

inline std::shared_ptr<Module> loadModule(std::string& error) {
    return Module::load(TARRABEL_BUNDLE, error);
}

// One instance as a DAW makes it: processor, its controller, set up and processing.
struct Instance {
    std::unique_ptr<PluginInstance> processor;
    std::unique_ptr<HostController> controller;
    ~Instance() {
        controller.reset();  // before its processor
        processor.reset();
    }
};

inline std::unique_ptr<Instance> makeInstance(const std::shared_ptr<Module>& module, double rate,
                                              std::string& error) {
    auto made = std::make_unique<Instance>();
    made->processor = PluginInstance::create(module, error);
    if (!made->processor) return nullptr;
    made->controller = HostController::create(module, *made->processor, error);
    if (!made->controller) return nullptr;
    if (!made->processor->setup(rate, sessionBlockSize, Steinberg::Vst::kSample32, error))
        return nullptr;
    return made;
}

// `count` instances at `rate`; empty with a message in `error` when one fails.
inline std::vector<std::unique_ptr<Instance>> makeSession(const std::shared_ptr<Module>& module,
                                                          int count, double rate,
                                                          std::string& error) {
    std::vector<std::unique_ptr<Instance>> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(makeInstance(module, rate, error));
        if (!made.back()) return {};
    }
    return made;
}

// Every instance plays the next `blocks` blocks, the hits due in them queued first; the
// instances stay in step, so they all hit at the same sample. Each block's output is read
// into `left` and `right` (sessionBlockSize each), as a mixer would. False with a message
// in `error` when a block fails.
inline bool playSession(std::vector<std::unique_ptr<Instance>>& session, std::int64_t blocks,
                        double rate, double* left, double* right, std::string& error) {
    const auto spacing = static_cast<std::int64_t>(hitSpacing * rate);
    const std::int64_t length = blocks * sessionBlockSize;
    for (auto& instance : session) {
        const std::int64_t origin = instance->processor->position();
        for (std::int64_t at = (spacing - origin % spacing) % spacing; at < length; at += spacing)
            instance->processor->addNoteOn(origin + at, 36, 1.0f);
    }
    for (std::int64_t done = 0; done < length; done += sessionBlockSize) {
        for (auto& instance : session) {
            if (!instance->processor->render(sessionBlockSize, sessionBlockSize, left, right,
                                             error))
                return false;
        }
    }
    return true;
}

}  // namespace tarrabel
