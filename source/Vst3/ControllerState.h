// The edit controller's own state stream: the remembered user preset behind a "TRBC"
// header. The controller's getState writes it and its setState reads it, both here so the
// layout lives in one place. User-interface thread, like every controller call.
#pragma once

#include "UserPresets/PresetCodec.h"
#include "pluginterfaces/base/ibstream.h"

namespace tarrabel {

inline constexpr Steinberg::uint32 controllerStateTag = 0x54524243;  // "TRBC", bytes 43 42 52 54
inline constexpr Steinberg::uint32 controllerStateVersion = 1;

// True when the stream holds an acceptable state; then `preset` is the remembered preset,
// or UserPreset{} for an empty stream or a state that remembers none. On false `preset` is
// untouched. A payload longer than maxPresetBytes is refused before it is read; a null
// stream is refused.
bool readControllerState(Steinberg::IBStream* stream, UserPreset& preset);

// Writes the header and, unless `preset` has an empty name, its encoding. kInvalidArgument
// for a null stream; kResultFalse when the preset cannot be encoded (nothing is written)
// or at the first failing write; else kResultOk.
Steinberg::tresult writeControllerState(Steinberg::IBStream* stream, const UserPreset& preset);

}  // namespace tarrabel
