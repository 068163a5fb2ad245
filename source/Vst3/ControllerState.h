// The edit controller's own state (UserPresets/ControllerState.h) on a VST 3 stream: the
// controller's getState writes it and its setState reads it. User-interface thread, like
// every controller call.
#pragma once

#include "UserPresets/ControllerState.h"
#include "pluginterfaces/base/ibstream.h"

namespace tarrabel {

// As the format-free reader; a null stream is refused.
bool readControllerState(Steinberg::IBStream* stream, UserPreset& preset);

// As the format-free writer: kInvalidArgument for a null stream; kResultFalse when the
// preset cannot be encoded (nothing is written) or at the first failing write; else
// kResultOk.
Steinberg::tresult writeControllerState(Steinberg::IBStream* stream, const UserPreset& preset);

}  // namespace tarrabel
