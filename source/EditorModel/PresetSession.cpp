/*
 * Matches the sound against the remembered user preset first and against the factory presets only
 * when none is remembered, so the title, the modified mark and the current factory preset agree.
 */
#include "EditorModel/PresetSession.h"

#include <cstddef>

#include "Core/FactoryPresets.h"

namespace tarrabel {

int PresetSession::factoryPresetOf(const SoundValues& sound) {
    for (int k = 0; k < factoryPresetCount; ++k)
        if (sameSound(sound, presets()[static_cast<std::size_t>(k)].values)) return k;
    return -1;
}

int PresetSession::currentFactoryPreset(const SoundValues& sound) const {
    return remembersUserPreset() ? -1 : factoryPresetOf(sound);
}

std::string PresetSession::title(const SoundValues& sound) const {
    // Only values are compared, so setting an edited control back drops the mark again.
    if (remembersUserPreset()) return sameSound(sound, user.values) ? user.name : user.name + " *";
    const int k = factoryPresetOf(sound);
    return k < 0 ? std::string("CUSTOM / MODIFIED")
                 : std::string(presets()[static_cast<std::size_t>(k)].name);
}

bool PresetSession::modified(const SoundValues& sound) const {
    return remembersUserPreset() ? !sameSound(sound, user.values) : factoryPresetOf(sound) < 0;
}

}  // namespace tarrabel
