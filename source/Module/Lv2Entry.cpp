// The LV2 module's one export: the plug-in's descriptor, forwarding the host's C calls to
// the instance. Threads as the LV2 calls they forward.
#include <string_view>

#include "Lv2/Lv2Instance.h"
#include "lv2/core/lv2.h"
#include "lv2/state/state.h"

namespace {

using tarrabel::lv2::Instance;

Instance* instanceOf(LV2_Handle handle) { return static_cast<Instance*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double rate,
                       const char* /*bundlePath*/, const LV2_Feature* const* features) {
    return Instance::create(rate, features);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    instanceOf(handle)->connect(port, data);
}

void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { instanceOf(handle)->run(frames); }

void deactivate(LV2_Handle /*handle*/) {}

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
    return instanceOf(handle)->save(store, state);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle state, uint32_t /*flags*/,
                         const LV2_Feature* const* /*features*/) {
    return instanceOf(handle)->restore(retrieve, state);
}

const void* extensionData(const char* uri) {
    static const LV2_State_Interface stateInterface{save, restore};
    if (std::string_view(uri) == LV2_STATE__interface) return &stateInterface;
    return nullptr;
}

const LV2_Descriptor descriptor{tarrabel::lv2::pluginUri,
                                instantiate,
                                connectPort,
                                activate,
                                run,
                                deactivate,
                                cleanup,
                                extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
