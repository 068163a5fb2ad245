// The 20 built-in sounds: a constant table built once on first use and read-only
// afterwards, shared by the controller and the editor (user-interface thread).
#pragma once

#include <array>
#include <cstdint>

#include "Core/Parameters.h"

namespace tarrabel {

struct FactoryPreset {
    const char* name;         // two-digit number, two blanks, title
    const char* genre;        // catalogue data, not shown
    const char* description;  // catalogue data, not shown
    int32_t tempo;            // beats per minute, catalogue data
    SoundValues values;       // normalized; 47..50 at their defaults
};

inline constexpr int factoryPresetCount = 20;

// The same 20 rows on every call; row n of the catalogue is index n - 1.
const std::array<FactoryPreset, factoryPresetCount>& presets();

}  // namespace tarrabel
