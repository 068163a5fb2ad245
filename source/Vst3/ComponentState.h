// The component state stream: the 51 normalized values the processor saves with the
// host's project. The processor's getState writes it; the processor's setState and the
// controller's setComponentState both read it here, so they accept the same streams.
// Called on whichever host thread asks for the state, never on the audio thread.
#pragma once

#include "Core/Parameters.h"
#include "pluginterfaces/base/ibstream.h"

namespace tarrabel {

inline constexpr Steinberg::uint32 stateTag = 0x54524253;  // "TRBS", bytes 53 42 52 54
inline constexpr Steinberg::uint32 stateVersion = 1;

// True when the stream holds an acceptable state; then `values` holds all 51 values
// (missing ones at their defaults, 47..49 always at their defaults). On false `values`
// is untouched. A null stream is refused.
bool readState(Steinberg::IBStream* stream, SoundValues& values);

// Writes tag, version, count 51 and the 51 values. kInvalidArgument for a null stream,
// kResultFalse at the first failing write (what was written so far stays), else kResultOk.
Steinberg::tresult writeState(Steinberg::IBStream* stream, const SoundValues& values);

}  // namespace tarrabel
