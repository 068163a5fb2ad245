// The controller's preset operations: loading factory and user presets as host edits,
// recognising the current factory preset and building the title the editor shows.
#include <algorithm>
#include <cstring>

#include "Core/FactoryPresets.h"
#include "Vst3/Controller.h"

namespace tarrabel {

void Controller::applySound(const SoundValues& values) {
    startGroupEdit();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        beginEdit(i);
        setParamNormalized(i, values[i]);
        performEdit(i, values[i]);
        endEdit(i);
    }
    finishGroupEdit();
    setDirty(true);
}

void Controller::loadPreset(int index) {
    if (index < 0 || index >= factoryPresetCount) return;
    forgetUserPreset();
    applySound(presets()[static_cast<std::size_t>(index)].values);
    announceFactoryPreset();
}

SoundValues Controller::soundValues() {
    SoundValues values = defaultSound();
    for (unsigned i = 0; i < soundParamCount; ++i) values[i] = getParamNormalized(i);
    return values;
}

int Controller::presetIndex() {
    const SoundValues current = soundValues();
    for (int k = 0; k < factoryPresetCount; ++k)
        if (sameSound(current, presets()[static_cast<std::size_t>(k)].values)) return k;
    return -1;
}

std::string Controller::presetTitle() {
    if (!userPreset.name.empty())
        return sameSound(soundValues(), userPreset.values) ? userPreset.name
                                                           : userPreset.name + " *";
    const int k = presetIndex();
    return k < 0 ? std::string("CUSTOM / MODIFIED") : std::string(presets()[k].name);
}

void Controller::rememberUserPreset(const UserPreset& preset) {
    userPreset = preset;
    setDirty(true);
}

bool Controller::loadUserPreset(const UserPreset& preset) {
    std::string error;
    if (!validatePreset(preset, error)) return false;
    userPreset = preset;
    applySound(preset.values);
    return true;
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
