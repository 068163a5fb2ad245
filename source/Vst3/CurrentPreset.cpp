// The controller's editor model: the preset operations, the preset session and the audition
// over the SDK's edit calls; and the private preset interface for the project's tools.
#include <algorithm>
#include <cstring>

#include "Core/FactoryPresets.h"
#include "Vst3/Controller.h"

namespace tarrabel {

void Controller::ModelPort::performEdit(unsigned param, double value) {
    owner.setParamNormalized(param, value);
    owner.performEdit(param, value);
}

// TRIGGER moves the audition parameter across 0.5, so that every click is a change, and
// sends the same value as a message.
void Controller::ModelPort::audition() {
    constexpr double auditionHigh = 0.75;
    constexpr double auditionLow = 0.25;
    const double value =
        owner.getParamNormalized(auditionTriggerIndex) > 0.5 ? auditionLow : auditionHigh;
    beginEdit(auditionTriggerIndex);
    performEdit(auditionTriggerIndex, value);
    endEdit(auditionTriggerIndex);
    owner.sendAudition(value);
}

Steinberg::tresult PLUGIN_API Controller::PresetPort::loadFactoryPreset(Steinberg::int32 index) {
    if (index < 0 || index >= factoryPresetCount) return Steinberg::kInvalidArgument;
    owner.loadPreset(index);
    return Steinberg::kResultOk;
}

Steinberg::int32 PLUGIN_API Controller::PresetPort::factoryPresetIndex() {
    return owner.presetIndex();
}

Steinberg::tresult PLUGIN_API Controller::PresetPort::getPresetTitle(char* utf8,
                                                                     Steinberg::int32 size) {
    if (utf8 == nullptr || size < 1) return Steinberg::kInvalidArgument;
    const std::string title = owner.presetTitle();
    std::size_t length = std::min(title.size(), static_cast<std::size_t>(size) - 1);
    // Never cut a UTF-8 sequence in two.
    while (length < title.size() && length > 0 && (title[length] & 0xC0) == 0x80) --length;
    std::memcpy(utf8, title.data(), length);
    utf8[length] = 0;
    return Steinberg::kResultOk;
}

}  // namespace tarrabel
