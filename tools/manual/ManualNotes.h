// The manual's own words beside the tables it is made from: a producer's sentences for every
// parameter and a line of character for every factory preset. Ranges, defaults, units and
// names come from the parameter and preset tables, never from here. Constant data.
#pragma once

#include <array>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"

namespace tarrabel::manual {

// By layer offset (Core/Parameters.h): the same words serve Kick A and Kick B.
extern const std::array<const char*, layerParamCount> layerNotes;
// Parameters 36 to 50, in index order.
extern const std::array<const char*, paramCount - 2 * layerParamCount> masterNotes;
// Factory presets in catalogue order.
extern const std::array<const char*, factoryPresetCount> presetCharacters;

// The words for parameter `index` (< 51).
const char* parameterNote(unsigned index);

}  // namespace tarrabel::manual
