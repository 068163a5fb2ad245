// The factory presets as the VST 3 program list of the root unit, for hosts that name the
// current preset in their own preset box: the list's id, the program-change parameter (an
// id after the 51 parameters, in no state) and the mapping of its normalized value to a
// program. The controller publishes them; the processor plays a program change as the
// preset's values. Constants and pure functions: any thread, the audio thread included.
#pragma once

#include <cmath>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace tarrabel {

inline constexpr Steinberg::Vst::ProgramListID factoryProgramListId = 1;
inline constexpr Steinberg::Vst::ParamID programChangeId = paramCount;
inline constexpr int programCount = factoryPresetCount;

// Program k as the parameter's normalized value (k / 19), as hosts compute it.
constexpr double programValue(int program) noexcept {
    return static_cast<double>(program) / (programCount - 1);
}
// The program of a normalized value: the nearest, so that a host's single-precision
// value still names the program it meant.
inline int programOf(double value) noexcept {
    const double step = std::round(value * (programCount - 1));
    if (!(step > 0)) return 0;  // NaN too
    return step >= programCount - 1 ? programCount - 1 : static_cast<int>(step);
}

}  // namespace tarrabel
